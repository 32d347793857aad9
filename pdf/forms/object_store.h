// TPDFObjectStore: what the form code needs from whoever holds the
// document's indirect objects (a loaded document, a direct-access file, a
// test table). The form reads and writes objects only through it.
#pragma once

#include <cstdint>

#include "pdf/syntax/object.h"
#include "pdf/syntax/structure.h"

namespace quarvel::pdf {

// The numbers of an indirect reference; object number 0 names nothing.
struct TPDFRefNum {
  int32_t ObjNum = 0;
  int32_t GenNum = 0;
  bool IsSet() const { return ObjNum != 0; }
  friend bool operator==(const TPDFRefNum&, const TPDFRefNum&) = default;
};

class TPDFObjectStore {
 public:
  virtual ~TPDFObjectStore() = default;

  // The factory that new objects are made in.
  virtual TPDFStructure& Structure() = 0;
  // The object that reference objNum genNum names; nullptr when none.
  virtual TPDFObject* FindObject(int32_t objNum, int32_t genNum) = 0;
  // Registers obj (made by Structure()) as a new indirect object and tells
  // its reference; a reference with object number 0 when that is refused.
  virtual TPDFRefNum AddIndirect(TPDFObject* obj) = 0;
  // The indirect object ref names was written to (its value changed in
  // place), so that a holder that rewrites only changed objects takes it.
  virtual void MarkChanged(TPDFRefNum ref) = 0;

  // obj with one reference followed through FindObject; nullptr stays
  // nullptr, and so does a reference to nothing.
  TPDFObject* Resolve(TPDFObject* obj);
  // The value of key in dict, resolved; nullptr when dict is nullptr.
  TPDFObject* Value(const TPDFDictionary* dict, TBytesView key);
  template <class T>
  T* ValueAs(const TPDFDictionary* dict, TBytesView key) {
    return PDFCast<T>(Value(dict, key));
  }
};

}  // namespace quarvel::pdf
