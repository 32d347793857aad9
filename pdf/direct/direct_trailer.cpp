// The trailer of a rewritten file.
#include "pdf/document/object_copy.h"
#include "pdf/direct/direct_reader.h"

namespace quarvel::pdf {

TPDFDictionary* TSmartPDFReader::FixTrailer(TPDFStructure& into, const TBytes& newFileID) {
  auto* trailer = PDFCast<TPDFDictionary>(CopyObject(FTrailerDict, into));
  if (trailer == nullptr) trailer = into.NewDictionary();
  for (const TBytesView key : {TBytesView("Info"), TBytesView("Root")}) {
    if (trailer->FindValueByKeyName(key) != nullptr) continue;
    if (const TPDFIndRef* ref = FindDictRef(key)) trailer->Add(key, into.NewIndirectRef(ref->ObjNum(), ref->GenNum()));
  }

  // The first ID string stays, so the keys of an encrypted file do not
  // change; the second says that this is a new version of the file.
  TPDFObject* id = FTrailerDict->FindValueByKeyName("ID");
  if (id == nullptr) {
    trailer->Add("ID", into.NewArray({into.NewString(newFileID, smHex), into.NewString(newFileID, smHex)}));
  } else {
    if (const auto* ref = PDFCast<TPDFIndRef>(id)) id = GetObject(ref->ObjNum());
    const auto* array = PDFCast<TPDFArray>(id);
    if (array != nullptr && array->GetCount() >= 2 && PDFCast<TPDFString>(array->GetItem(1)) != nullptr) {
      auto* copy = PDFCast<TPDFArray>(CopyObject(array, into));
      copy->Replace(1, into.NewString(newFileID, smHex));
      trailer->Add("ID", copy);
    }
  }

  for (const char* key : {"Prev", "XRefStm", "DecodeParms", "Filter", "Length", "Type", "W", "Index"}) {
    trailer->DeleteEntryByKeyName(key);
  }
  return trailer;
}

}  // namespace quarvel::pdf
