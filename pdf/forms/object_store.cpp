/*
 * Looks up dictionary values for the form code, following a reference just once: what FindObject
 * returns is passed on as it is.
 */
#include "pdf/forms/object_store.h"

namespace quarvel::pdf {

TPDFObject* TPDFObjectStore::Resolve(TPDFObject* obj) {
  if (auto* ref = PDFCast<TPDFIndRef>(obj)) return FindObject(ref->ObjNum(), ref->GenNum());
  return obj;
}

TPDFObject* TPDFObjectStore::Value(const TPDFDictionary* dict, TBytesView key) {
  if (dict == nullptr) return nullptr;
  return Resolve(dict->FindValueByKeyName(key));
}

}  // namespace quarvel::pdf
