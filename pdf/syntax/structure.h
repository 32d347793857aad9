// TPDFStructure: the object factory of one document. It creates and owns
// every object of the document, resolves references through its owner's
// handler, and parses PDF text into objects.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string_view>
#include <unordered_map>

#include "base/diagnostics.h"
#include "pdf/syntax/array.h"
#include "pdf/syntax/dictionary.h"
#include "pdf/syntax/object.h"
#include "pdf/syntax/object_pool.h"
#include "pdf/syntax/stream.h"

namespace quarvel::pdf {

// Resolves reference (objNum, genNum); sender is the reference asking.
using TIndObjLookupEvent =
    std::function<TPDFObject*(TPDFIndRef* sender, int32_t objNum, int32_t genNum)>;
// Registers obj as a new indirect object and tells its number.
using TNewIndObjEvent = std::function<void(TPDFObject* obj, int32_t& objNum, int32_t& genNum)>;
// The data of a stream whose bytes were dropped, read again from its
// source link.
using TStreamReloadEvent = std::function<TBytes(const TPDFStream& stream)>;

class TPDFStructure {
 public:
  TPDFStructure();
  TPDFStructure(const TPDFStructure&) = delete;
  TPDFStructure& operator=(const TPDFStructure&) = delete;
  ~TPDFStructure();

  // Objects made by the New operations are marked changed.
  TPDFNull* NewNull();
  TPDFDictionary* NewDictionary();
  TPDFBoolean* NewBoolean(bool value);
  TPDFNumeric* NewNumeric(double value);
  TPDFName* NewName(TBytesView value);
  // A name marked common. Names of the common list (Type, Length, Filter,
  // ...) are one shared, unchangeable object per factory.
  TPDFName* NewCommonName(TBytesView value);
  TPDFString* NewString(TBytesView value, TPDFStringMode mode = smLiteral);
  TPDFString* NewTextString(TWideView value, int options);
  TPDFArray* NewArray(std::span<TPDFObject* const> items = {});
  TPDFArray* NewArray(std::initializer_list<TPDFObject*> items);
  TPDFArray* NewIntArray(std::span<const int32_t> values);
  TPDFArray* NewDoubleArray(std::span<const double> values);
  TPDFIndRef* NewIndirectRef(int32_t objNum, int32_t genNum);
  TPDFStream* NewStream(TBytesView data, bool compress);
  TPDFStream* NewTextStream(TWideView text, bool compress);
  // A stream over dict (a new empty one when nullptr) and the raw bytes,
  // unchanged.
  TPDFStream* NewStreamWithDict(TBytes data, TPDFDictionary* dict);

  // Gives obj back. It stays valid until Clear: a holder outside the
  // factory may still use it, so nothing is ever freed early.
  void RemoveObject(TPDFObject* obj);

  // The first name object with that value, or nullptr.
  TPDFName* FindName(TBytesView value) const;
  // The object at that creation index (nullptr outside the range).
  TPDFObject* GetObject(int index) const;
  int GetObjectCount() const { return static_cast<int>(FPool.Count()); }
  void ReserveObjects(int count);

  // Frees every object and restores the default settings.
  void Clear();

  // Adds offset to the object number of every reference of the factory;
  // with zeroGen the generations become 0.
  void ShiftIndRef(int32_t offset, bool zeroGen);

  void SetOnIndObjLookup(TIndObjLookupEvent handler) { FOnIndObjLookup = std::move(handler); }
  void SetOnNewIndObj(TNewIndObjEvent handler) { FOnNewIndObj = std::move(handler); }
  void SetOnStreamReload(TStreamReloadEvent handler) { FOnStreamReload = std::move(handler); }
  // The dropped data of stream through the handler; empty without one.
  TBytes ReloadStreamData(const TPDFStream& stream) const {
    return FOnStreamReload ? FOnStreamReload(stream) : TBytes();
  }
  // Resolution through the handler; nullptr when there is no handler.
  TPDFObject* LookupIndObj(TPDFIndRef* sender, int32_t objNum, int32_t genNum) const;
  // Registration through the handler; false when there is no handler.
  bool RegisterIndObj(TPDFObject* obj, int32_t& objNum, int32_t& genNum) const;

  // Where the parser and stream decoding report repairs and tripped
  // limits; borrowed, may be null. Clear() keeps it.
  void SetDiagnostics(diag::TDiagnostics* sink) { FDiagnostics = sink; }
  diag::TDiagnostics* Diagnostics() const { return FDiagnostics; }

  // Decimal places of written numbers (4 by default, 0..kMaxPrecision).
  int GetPrecision() const { return FPDFPrecNum; }
  void SetPrecision(int places);
  static constexpr int kMaxPrecision = 12;
  // Dictionaries are written one entry per line.
  bool OldFormat() const { return true; }

  // Parsing PDF text into objects of this factory. The result is never
  // nullptr: text where no object starts gives a null object; only
  // running out of memory throws (std::bad_alloc). Positions
  // count from 0. objectLength is the count of bytes from startPos to just
  // after the object, leading white space and comments included.
  TPDFObject* Decode(TBytesView source);
  TPDFObject* DecodeWithLength(TBytesView source, size_t& objectLength, size_t startPos = 0);
  // The bytes of a literal "(...)" / hexadecimal "<...>" string token.
  static TBytes DecodeString(TBytesView token);
  static TBytes DecodeHex(TBytesView token);

 private:
  friend class TPDFParser;

  template <class T, class... Args>
  T* Make(Args&&... args) {
    return FPool.Make<T>(TPDFCreateKey(), this, std::forward<Args>(args)...);
  }
  template <class T>
  T* Changed(T* obj) {
    obj->SetChanged(true);
    return obj;
  }

  // A dictionary key read by the parser: one shared, unchangeable name per
  // distinct key, up to limits::kMaxSharedKeyNames of them.
  TPDFName* KeyName(TBytesView value);

  // Finds keys by their bytes without making a string for each lookup.
  struct TKeyHash {
    using is_transparent = void;
    size_t operator()(TBytesView key) const { return std::hash<TBytesView>{}(key); }
  };

  TPDFObjectPool FPool;
  std::unordered_map<TBytes, TPDFName*, TKeyHash, std::equal_to<>> FKeyNames;
  // Working stacks of the parser, kept between calls: container contents
  // are collected here and copied into each container at their final size.
  std::vector<TPDFEntry> FParseEntries;
  std::vector<TPDFObject*> FParseItems;
  std::vector<TPDFName*> FSharedNames;  // one slot per common-list name
  TIndObjLookupEvent FOnIndObjLookup;
  TNewIndObjEvent FOnNewIndObj;
  TStreamReloadEvent FOnStreamReload;
  int FPDFPrecNum = 4;
  diag::TDiagnostics* FDiagnostics = nullptr;
};

}  // namespace quarvel::pdf
