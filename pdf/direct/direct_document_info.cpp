// The document information dictionary and the in-memory decryption of a
// direct-access document.
#include "pdf/document/object_copy.h"
#include "pdf/direct/direct_document.h"
#include "pdf/direct/direct_file_id.h"
#include "pdf/direct/direct_info.h"
#include "pdf/direct/direct_reader.h"

namespace quarvel::pdf {

void TSmartPDFDocument::SetInformation(TBytesView key, TWideView value) {
  TPDFString* text = FLocalStructure->NewTextString(value, 0);
  if (!FInfoRef.IsSet() || FInfoDict == nullptr) {
    // A new indirect dictionary; the entries of a direct one come along,
    // encrypted for their new object when the file is encrypted.
    TPDFStructure& factory = FReader.Structure();
    TPDFDictionary* info = factory.NewDictionary();
    const int32_t objNum = AddNewObject(info);
    if (objNum == 0) return;
    if (FInfoDict != nullptr) {
      for (const TPDFEntry& entry : FInfoDict->Entries()) {
        if (entry.Key == nullptr) continue;
        TPDFObject* copy = FSmartInfo.State() == spEncrypted
                               ? FSmartInfo.EncryptedCopy(entry.Value, objNum, 0, factory)
                               : CopyObject(entry.Value, factory);
        info->Add(entry.Key->GetValue(), copy);
      }
    }
    FInfoDict = info;
    FInfoRef = {objNum, 0};
    FReader.TrailerDict()->Add("Info", factory.NewIndirectRef(objNum, 0));
  }
  // An information dictionary inside an object stream is encrypted as a
  // whole when it is written.
  if (FSmartInfo.State() == spEncrypted && !FReader.IsCompact(FInfoRef.ObjNum)) {
    text->SetTo(FSmartInfo.EncryptString(FInfoRef.ObjNum, FInfoRef.GenNum, text->AsString()));
  }
  FInfoDict->Add(key, text);
  ReplaceObject(FInfoRef.ObjNum, FInfoDict);
}

void TSmartPDFDocument::PartialDecrypt() {
  for (const int32_t objNum : FReader.ListedObjects()) {
    if (FReader.IsCompact(objNum)) continue;
    TPDFObject* obj = FReader.GetCachedObject(objNum);
    if (obj == nullptr) continue;
    FSmartInfo.DecryptObject(obj, objNum, FReader.GetGenNum(objNum));
    ReplaceObject(objNum, obj);
  }
  FReader.TrailerDict()->DeleteEntryByKeyName("Encrypt");
  FSmartInfo.MarkDecryptedInMemory();
  // The catalog and its neighbours are taken again from the decrypted
  // objects.
  LoadCatalog();
}

void TSmartPDFDocument::SetFileID() {
  const TBytes first = NewFileIdentifier();
  TBytes second = NewFileIdentifier();
  for (int attempt = 0; attempt < 8 && second == first; ++attempt) second = NewFileIdentifier();
  TPDFStructure& factory = FReader.Structure();
  FReader.TrailerDict()->Add("ID", factory.NewArray({factory.NewString(first, smHex), factory.NewString(second, smHex)}));
}

}  // namespace quarvel::pdf
