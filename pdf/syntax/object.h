// The PDF object family: the abstract TPDFObject and its scalar classes.
// Containers live in array.h, dictionary.h and stream.h.
//
// Every object is created by, and belongs to, one TPDFStructure (the
// factory of a document). Containers and every other holder only borrow:
// an object stays valid until its factory is cleared or destroyed, even
// after it was deleted from its container or purged.
#pragma once

#include <cstdint>
#include <utility>

#include "base/bytes.h"

namespace quarvel::pdf {

class TPDFStructure;

// Proof that a constructor is called by the factory, the only owner.
class TPDFCreateKey {
  TPDFCreateKey() = default;
  friend class TPDFStructure;
};

enum TPDFStringMode : uint8_t { smLiteral = 0, smHex = 1 };

class TPDFObject {
 public:
  TPDFObject(const TPDFObject&) = delete;
  TPDFObject& operator=(const TPDFObject&) = delete;

  // One-character class tag: '0' null, 'B' boolean, 'n' number, 's' string,
  // 'N' name, 'A' array, 'D' dictionary, 'S' stream, 'I' reference.
  char SpyType() const { return FSpyType; }
  TPDFStructure* GetOwner() const { return FOwner; }

  bool IsIndirect() const { return FIsIndirect; }
  int32_t IndObjNum() const { return FIndObjNum; }
  int32_t IndGenNum() const { return FIndGenNum; }
  // Marks the object as the value of indirect object objNum genNum.
  void Own(int32_t objNum, int32_t genNum);

  bool GetChanged() const { return FChanged; }
  void SetChanged(bool changed) { FChanged = changed; }
  // The own flag; containers also ask their children.
  bool GetHasChanged() const { return HasChangedAt(0); }

  // PDF syntax of the object (indirect framing is the writers' business).
  TBytes Output() const;
  void AppendOutput(TBytes& out) const { WriteTo(out, 0); }

  // Gives the object back to its factory. Nothing is freed here: whoever
  // still borrows the object may keep using it until the factory is
  // cleared.
  void Purge();

  // Adds offset to every object number referenced inside; with zeroGen the
  // generations become 0.
  void ShiftIndRef(int32_t offset, bool zeroGen = false) { ShiftAt(offset, zeroGen, 0); }

  // Does this container hold obj directly (as element, key or value)?
  virtual bool HasChild(const TPDFObject* obj) const;

 protected:
  TPDFObject(TPDFStructure* owner, char spyType) : FOwner(owner), FSpyType(spyType) {}
  // Only the factory's pool destroys objects.
  virtual ~TPDFObject() = default;
  friend class TPDFObjectPool;

  // Walkers over nested objects carry the depth so that no walk recurses
  // deeper than limits::kMaxNestingDepth, whatever the objects hold
  // (shared or even cyclic containers included).
  virtual void WriteTo(TBytes& out, int depth) const = 0;
  virtual bool HasChangedAt(int depth) const;
  virtual void ShiftAt(int32_t offset, bool zeroGen, int depth);

  // A missing child, or one beyond the depth limit, writes "null".
  static void WriteChild(const TPDFObject* child, TBytes& out, int depth);
  static bool ChildChanged(const TPDFObject* child, int depth);
  static void ShiftChild(TPDFObject* child, int32_t offset, bool zeroGen, int depth);

 private:
  TPDFStructure* FOwner;
  int32_t FIndObjNum = 0;
  int32_t FIndGenNum = 0;
  bool FIsIndirect = false;
  bool FChanged = false;
  char FSpyType;
};

// The object as T when it is of that class, else nullptr (also for nullptr).
template <class T>
T* PDFCast(TPDFObject* obj) {
  return obj != nullptr && obj->SpyType() == T::kSpyType ? static_cast<T*>(obj) : nullptr;
}
template <class T>
const T* PDFCast(const TPDFObject* obj) {
  return obj != nullptr && obj->SpyType() == T::kSpyType ? static_cast<const T*>(obj) : nullptr;
}

class TPDFNull final : public TPDFObject {
 public:
  static constexpr char kSpyType = '0';
  TPDFNull(TPDFCreateKey, TPDFStructure* owner) : TPDFObject(owner, kSpyType) {}

 protected:
  void WriteTo(TBytes& out, int depth) const override;

 private:
  ~TPDFNull() override = default;
};

class TPDFBoolean final : public TPDFObject {
 public:
  static constexpr char kSpyType = 'B';
  TPDFBoolean(TPDFCreateKey, TPDFStructure* owner, bool value)
      : TPDFObject(owner, kSpyType), FValue(value) {}

  bool AsBoolean() const { return FValue; }
  void SetTo(bool value);

 protected:
  void WriteTo(TBytes& out, int depth) const override;

 private:
  ~TPDFBoolean() override = default;
  bool FValue;
};

class TPDFNumeric final : public TPDFObject {
 public:
  static constexpr char kSpyType = 'n';
  TPDFNumeric(TPDFCreateKey, TPDFStructure* owner, double value)
      : TPDFObject(owner, kSpyType), FValue(value) {}

  double AsDouble() const { return FValue; }
  // Nearest integer, ties to even, as a 64-bit value whose low 32 bits are
  // returned; 0 for values that have no 64-bit integer (NaN, infinities,
  // magnitudes of 2^63 and above).
  int32_t AsInteger() const;
  void SetTo(double value);

 protected:
  void WriteTo(TBytes& out, int depth) const override;

 private:
  ~TPDFNumeric() override = default;
  double FValue;
};

class TPDFString final : public TPDFObject {
 public:
  static constexpr char kSpyType = 's';
  TPDFString(TPDFCreateKey, TPDFStructure* owner, TBytes value, TPDFStringMode mode)
      : TPDFObject(owner, kSpyType), FValue(std::move(value)), FStringMode(mode) {}

  const TBytes& AsString() const { return FValue; }
  // The bytes read as a text string (UTF-16 with a byte order mark, or the
  // single-byte PDF text encoding).
  TWideText AsTextString() const;
  TPDFStringMode GetStringMode() const { return FStringMode; }
  void SetStringMode(TPDFStringMode mode);

  void SetTo(TBytesView value);
  // Options: 0 single-byte when possible, literal; 1 always UTF-16,
  // literal; 2 and 3 the same written in hexadecimal.
  void SetToTextString(TWideView text, int options);

 protected:
  void WriteTo(TBytes& out, int depth) const override;

 private:
  ~TPDFString() override = default;
  TBytes FValue;
  TPDFStringMode FStringMode;
};

// Appends bytes as the inside of a literal string: the parentheses, the
// backslash and the control characters with short escapes are escaped,
// every other byte is written as it is.
void AppendEscapedStringBytes(TBytes& out, TBytesView bytes);

// Appends "/" and value with the bytes a name cannot hold as they are
// (white space, controls, delimiters, "#", bytes above 0x7E) as "#xx".
void AppendPDFName(TBytes& out, TBytesView value);

class TPDFName final : public TPDFObject {
 public:
  static constexpr char kSpyType = 'N';
  TPDFName(TPDFCreateKey, TPDFStructure* owner, TBytes value, bool common, bool shared)
      : TPDFObject(owner, kSpyType), FValue(std::move(value)), FCommon(common), FShared(shared) {}

  // The name's bytes, without "/" and with "#xx" escapes decoded.
  const TBytes& GetValue() const { return FValue; }
  bool IsCommon() const { return FCommon; }
  // A shared name serves many dictionaries at once and never changes.
  bool IsShared() const { return FShared; }
  // Ignored for a shared name: changing it would rename keys everywhere.
  void SetTo(TBytesView value);

 protected:
  void WriteTo(TBytes& out, int depth) const override;

 private:
  ~TPDFName() override = default;
  TBytes FValue;
  bool FCommon;
  bool FShared;
};

class TPDFIndRef final : public TPDFObject {
 public:
  static constexpr char kSpyType = 'I';
  TPDFIndRef(TPDFCreateKey, TPDFStructure* owner, int32_t objNum, int32_t genNum)
      : TPDFObject(owner, kSpyType), FObjNum(objNum), FGenNum(genNum) {}

  int32_t ObjNum() const { return FObjNum; }
  int32_t GenNum() const { return FGenNum; }
  void SetObjNum(int32_t objNum);
  void SetGenNum(int32_t genNum);
  // The referenced object through the factory's lookup handler; nullptr
  // when there is none or it answers nothing.
  TPDFObject* Obj();
  // Copies number and generation; nullptr does nothing.
  void CopyRef(const TPDFIndRef* source);

 protected:
  void WriteTo(TBytes& out, int depth) const override;
  void ShiftAt(int32_t offset, bool zeroGen, int depth) override;

 private:
  ~TPDFIndRef() override = default;
  int32_t FObjNum;
  int32_t FGenNum;
};

// Follows one reference: the referenced object for a TPDFIndRef, else obj.
TPDFObject* FollowRef(TPDFObject* obj);

}  // namespace quarvel::pdf
