#include "pdf/direct/direct_info.h"

#include "pdf/document/document_crypt.h"
#include "pdf/direct/direct_reader.h"

namespace quarvel::pdf {
namespace {

// The first ID string, when the newest trailer gives ID as a direct array.
TBytes DirectFileID(const TPDFDictionary* trailer) {
  const auto* id = PDFCast<TPDFArray>(trailer != nullptr ? trailer->FindValueByKeyName("ID") : nullptr);
  const auto* first = PDFCast<TPDFString>(id != nullptr ? id->GetItem(0) : nullptr);
  return first != nullptr ? first->AsString() : TBytes();
}

}  // namespace

TSmartPDFInfo::TSmartPDFInfo(TSmartPDFReader& reader) : FReader(reader) {
  FFileID = DirectFileID(reader.TrailerDict());
  TPDFDictionary* encrypt = reader.FindDict("Encrypt");
  if (encrypt == nullptr) return;
  // The dictionary may come from an older trailer: it is read as if the
  // newest trailer held it.
  TPDFStructure scratch;
  TPDFDictionary* trailer = scratch.NewDictionary();
  trailer->Add("Encrypt", encrypt);
  TPDFEncryptDictData data = ReadEncryptDict(*trailer);
  if (const TPDFIndRef* ref = reader.FindDictRef("Encrypt")) data.DictionaryObjNum = ref->ObjNum();
  data.FileID = FFileID;
  FHandler = std::make_unique<TPDFSecurityHandler>(data);
  // A dictionary with a version is encrypted even when the handler does
  // not know that version: no password opens it then.
  FState = FHandler->GetEncrypted() == peEncrypted || data.V != 0 ? spEncrypted : spUnknownEncryption;
}

TSmartPDFInfo::~TSmartPDFInfo() { FReader.SetOnObjStreamDecrypt(nullptr); }

bool TSmartPDFInfo::CheckPassword(TWideView password) {
  return FHandler != nullptr && FHandler->SetPassword(password) != pkNone;
}

void TSmartPDFInfo::SetPassword(TWideView password) {
  if (FHandler == nullptr) return;
  FHandler->SetPassword(password);
  FReader.SetOnObjStreamDecrypt([this](int32_t objNum, TPDFStream* stream) {
    pdf::DecryptObject(*FHandler, objNum, 0, stream);
  });
}

void TSmartPDFInfo::DecryptObject(TPDFObject* obj, int32_t objNum, int32_t genNum) const {
  if (FHandler != nullptr) pdf::DecryptObject(*FHandler, objNum, genNum, obj);
}

TBytes TSmartPDFInfo::EncryptString(int32_t objNum, int32_t genNum, TBytesView bytes) const {
  if (FHandler == nullptr || FState != spEncrypted || !FHandler->EncryptsStrings()) return TBytes(bytes);
  const TBytes key = FHandler->ObjectKey(static_cast<uint32_t>(objNum), static_cast<uint32_t>(genNum));
  return key.empty() ? TBytes(bytes) : FHandler->Encrypt(key, bytes);
}

TPDFObject* TSmartPDFInfo::EncryptedCopy(const TPDFObject* obj, int32_t objNum, int32_t genNum,
                                         TPDFStructure& scratch) const {
  if (FHandler == nullptr || FState != spEncrypted) return nullptr;
  return pdf::EncryptedCopy(*FHandler, objNum, genNum, obj, scratch);
}

}  // namespace quarvel::pdf
