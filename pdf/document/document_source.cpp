// The document's source after loading: stream data dropped between pages
// and read again on demand, and letting go of the file before a save
// replaces it.
#include <algorithm>
#include <system_error>

#include "pdf/document/document.h"
#include "pdf/document/document_crypt.h"

namespace quarvel::pdf {

TBytes TPDFDocument::ReloadStream(const TPDFStream& stream) {
  const int32_t objNum = stream.IsIndirect() ? stream.IndObjNum() : -1;
  TBytes data = FSource->Copy(stream.SourcePos(), stream.SourceLength());
  if (static_cast<int64_t>(data.size()) < stream.SourceLength()) {
    // The file was cut short since it was opened: what is left is used.
    FDiagnostics.Warn(diag::TWarningKind::wkStreamDataDamaged, objNum, stream.SourcePos());
  }
  const TPDFIndObj* holder = objNum >= 0 ? FindObj(objNum) : nullptr;
  if (FSecurity != nullptr && FSecurity->CanDecrypt() && holder != nullptr) {
    data = DecryptStreamData(*FSecurity, objNum, holder->GenNum(), *stream.GetDictionary(), std::move(data));
  }
  if (objNum >= 0) NoteStreamRead(objNum);
  return data;
}

int64_t TPDFDocument::ReleaseReadData() {
  int64_t freed = 0;
  std::sort(FStreamsRead.begin(), FStreamsRead.end());
  FStreamsRead.erase(std::unique(FStreamsRead.begin(), FStreamsRead.end()), FStreamsRead.end());
  for (const int32_t objNum : FStreamsRead) {
    TPDFIndObj* holder = FindObj(objNum);
    // A holder still being parsed or decrypted has its data in use; one
    // not yet decrypted would be read back in a different state.
    if (holder == nullptr || holder->FBusy || !holder->Decoded() || !holder->Decrypted()) continue;
    auto* stream = PDFCast<TPDFStream>(holder->Obj());
    if (stream == nullptr || !stream->HasSourceLink() || stream->DataDropped()) continue;
    const auto size = static_cast<int64_t>(stream->GetStream().size());
    if (stream->DropData()) freed += size;
  }
  FStreamsRead.clear();
  return freed;
}

void TPDFDocument::LetGoOfFile([[maybe_unused]] const std::filesystem::path& fileName) {
#ifdef _WIN32
  // An open file cannot be replaced here: the document reads on from
  // memory. Elsewhere the open file keeps reading the old bytes.
  if (FSource->InMemory() || FSourcePath.empty()) return;
  std::error_code ec;
  if (std::filesystem::equivalent(FSourcePath, fileName, ec)) FSource->TakeIntoMemory();
#endif
}

}  // namespace quarvel::pdf
