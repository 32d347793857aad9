// TSmartPDFReader: the cross-reference data and trailers of a file opened
// for direct access, and its objects, each read from the file when first
// asked for. Nothing of the file is held in memory beyond the entry table,
// the trailers, at most kCacheSize parsed objects and the decoded object
// streams.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pdf/document/object_stream.h"
#include "pdf/direct/direct_xref.h"
#include "pdf/syntax/structure.h"

namespace quarvel::pdf {

enum TSmartPDFErrorCode { ecNone, ecBadHeader, ecBadTrailer };

// Decrypts an object stream (its number, the stream) before it is decoded.
using TSmartObjStreamDecryptEvent = std::function<void(int32_t objNum, TPDFStream* stream)>;

class TSmartPDFReader {
 public:
  static constexpr size_t kCacheSize = 100;

  // Reads the header, the cross-reference chain and the trailers of file,
  // which must stay open and seekable for the reader's life.
  explicit TSmartPDFReader(std::istream& file);
  TSmartPDFReader(const TSmartPDFReader&) = delete;
  TSmartPDFReader& operator=(const TSmartPDFReader&) = delete;

  TSmartPDFErrorCode ErrorCode() const { return FErrorCode; }
  const TBytes& Version() const { return FVersion; }
  // The factory of everything the reader parses, cached or not.
  TPDFStructure& Structure() { return FStructure; }
  // How references met in the reader's objects are resolved; an empty
  // handler restores the reader's own GetObject.
  void SetLookup(TIndObjLookupEvent handler);

  // With a factory: parsed anew into it. Without: from the cache.
  TPDFObject* GetObject(int32_t objNum, TPDFStructure* structure = nullptr);
  TPDFObject* GetRawObject(int32_t objNum, TPDFStructure& structure);
  TPDFObject* GetCachedObject(int32_t objNum);
  // The object's text (after its "obj" keyword, or its bytes inside an
  // object stream); empty when there is none.
  TBytes GetObjectSource(int32_t objNum);

  // The highest object number of the cross-reference data.
  int32_t GetObjectCount() const { return FTable.MaxObjectNumber(); }
  // The entry's generation; 0 for compressed objects and numbers outside
  // 1..GetObjectCount().
  int32_t GetGenNum(int32_t objNum) const;
  bool IsCompact(int32_t objNum) const;
  // The numbers the cross-reference data lists, ascending.
  std::vector<int32_t> ListedObjects() const { return FTable.Numbers(); }
  size_t EntryCount() const { return FTable.EntryCount(); }

  // The newest trailer, and every trailer read, newest first.
  TPDFDictionary* TrailerDict() const { return FTrailerDict; }
  const std::vector<TPDFDictionary*>& PreviousTrailers() const { return FPreviousTrailers; }
  // A trailer entry resolved to a dictionary: the newest trailer first,
  // then the older ones, until one yields an object.
  TPDFDictionary* FindDict(TBytesView key);
  // The value of the first trailer (newest first) that has key, when it is
  // a reference.
  TPDFIndRef* FindDictRef(TBytesView key);
  // A copy in into of the newest trailer, prepared for a rewritten file:
  // Root and Info taken from older trailers when missing, a new second ID
  // string (or a new ID), and the entries of cross-reference data removed.
  TPDFDictionary* FixTrailer(TPDFStructure& into, const TBytes& newFileID);

  bool IsEncrypted() const { return FIsEncrypted; }
  void SetOnObjStreamDecrypt(TSmartObjStreamDecryptEvent handler) { FOnObjStreamDecrypt = std::move(handler); }

 private:
  void ReadCrossReference(std::istream& file);
  bool MayRead(int32_t objNum) const;
  // count bytes at pos, fewer at the end of the file.
  TBytes ReadAt(int64_t pos, int64_t count);
  // The bytes from offset up to the next object position.
  TBytes ReadPositioned(int64_t offset);
  std::optional<TBytes> CompressedMember(int32_t objNum, int32_t streamNum, int32_t index);
  const TPDFObjectStream* ObjectStream(int32_t streamNum);
  std::optional<double> StreamLength(const TPDFDictionary& dict);
  TPDFObject* ParseObject(int32_t objNum, TBytesView body, TPDFStructure& structure);

  // Counts nested reads; refuses one that is too deep or that reads an
  // object already being read.
  class TReadGuard;

  std::istream& FFile;
  int64_t FFileSize;
  TPDFStructure FStructure;
  TSmartPDFErrorCode FErrorCode = ecNone;
  TBytes FVersion;
  TSmartXRefTable FTable;
  TPDFDictionary* FTrailerDict = nullptr;
  std::vector<TPDFDictionary*> FPreviousTrailers;
  std::deque<std::pair<int32_t, TPDFObject*>> FObjectCache;  // oldest first
  // Decoded object streams with their sizes; nullptr for a number that
  // holds none. Their total size stays within a budget, oldest dropped first.
  std::unordered_map<int32_t, std::pair<std::unique_ptr<TPDFObjectStream>, size_t>> FObjectStreams;
  std::deque<int32_t> FObjectStreamOrder;
  size_t FObjectStreamBytes = 0;
  std::vector<int32_t> FReading;  // objects being read, outermost first
  bool FIsEncrypted = false;
  TSmartObjStreamDecryptEvent FOnObjStreamDecrypt;
};

}  // namespace quarvel::pdf
