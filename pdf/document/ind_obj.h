// TPDFIndObj: the holder of one indirect object. It knows where the object
// lies in the loaded file (or in which object stream) and parses it the
// first time it is asked for; an encrypted document's object is decrypted
// right after that, once.
#pragma once

#include <cstdint>

#include "base/bytes.h"

namespace quarvel::pdf {

class TPDFDocument;
class TPDFObject;

// Where a loaded object's text lies.
struct TPDFObjPlace {
  int64_t Position = 0;  // 0-based offset of "num gen obj" in the source
  int64_t Length = 0;    // bytes up to the next known position
  bool Compact = false;  // a member of an object stream
  int32_t ObjStrNum = 0;
  int32_t ObjStrIndex = 0;
};

class TPDFIndObj {
 public:
  // An object of the loaded file, parsed on first use.
  TPDFIndObj(TPDFDocument& parent, int32_t objNum, int32_t genNum, const TPDFObjPlace& place);
  // A new object: decoded and decrypted by definition.
  TPDFIndObj(TPDFDocument& parent, int32_t objNum, int32_t genNum, TPDFObject* obj);
  TPDFIndObj(const TPDFIndObj&) = delete;
  TPDFIndObj& operator=(const TPDFIndObj&) = delete;

  int32_t ObjNum() const { return FObjNum; }
  int32_t GenNum() const { return FGenNum; }
  bool Decoded() const { return FDecoded; }
  bool Decrypted() const { return FDecrypted; }
  bool Compact() const { return FPlace.Compact; }
  int32_t ObjStrNum() const { return FPlace.ObjStrNum; }
  int32_t ObjStrIndex() const { return FPlace.ObjStrIndex; }
  int64_t Position() const { return FPlace.Position; }
  // The header was not found where the object should be: it reads as null.
  bool DecodeError() const { return FDecodeError; }

  // The parsed, decrypted object. nullptr while this very holder is being
  // parsed (an object that needs itself to be read, such as a stream whose
  // Length refers to it, sees null there).
  TPDFObject* GetObj();
  // The object as held now: nullptr before parsing.
  TPDFObject* Obj() const { return FObj; }
  // Replaces the object; the holder counts as parsed and decrypted.
  void SetObj(TPDFObject* obj);

  // The indirect object's text: "num gen obj", its syntax, "endobj".
  TBytes Output();
  static TBytes Frame(int32_t objNum, int32_t genNum, const TPDFObject* obj);

 private:
  friend class TPDFDocument;
  void Parse();
  TPDFObject* ParseInPlace();
  TPDFObject* ParseAt(int64_t position, int64_t end);
  TPDFObject* ParseMember();

  TPDFDocument& FParent;
  int32_t FObjNum;
  int32_t FGenNum;
  TPDFObjPlace FPlace;
  TPDFObject* FObj = nullptr;  // owned by the document's factory
  bool FDecoded = false;
  bool FDecrypted = false;
  bool FDecodeError = false;
  bool FBusy = false;  // being parsed or decrypted right now
};

}  // namespace quarvel::pdf
