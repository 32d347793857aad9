// The engine object: its documents, handles, selection and error codes.
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>

#include "engine/document_store.h"
#include "engine/engine.h"
#include "engine/file_reason.h"
#include "engine/pdf_date.h"
#include "pdf/direct/direct.h"
#include "pdf/syntax/text_string.h"

namespace quarvel::engine {

namespace {

constexpr int32_t kHandleBase = 0x58000000;
constexpr int32_t kHandleMask = 0x7FFFFFF;

// The text a new blank document carries as its Producer and Creator.
constexpr const char16_t* kLibraryIdentification = u"Quarvel PDF engine 1.0";

std::filesystem::path PathOf(const std::u16string& name) {
  return pdf::FileNamePath(name);
}

}  // namespace

TKestrin::TKestrin() : FOpenFiles(std::make_unique<pdf::TSmartPDFFiles>()) {
  AppendAndSelect(MakeBlankDocument());
  FDocs.back()->Placeholder = true;
}

TKestrin::~TKestrin() {
  FSelDoc = nullptr;
  FOpenFiles.reset();
  FDocs.clear();
}

std::unique_ptr<TEngineDocument> TKestrin::MakeBlankDocument() {
  auto doc = std::make_unique<pdf::TPDFDocument>();
  doc->CreateBlank();
  doc->SetInfo("Producer", kLibraryIdentification);
  doc->SetInfo("Creator", kLibraryIdentification);
  const std::u16string now = pdf::Utf8ToWide(PdfDateNow());
  doc->SetInfo("CreationDate", now);
  doc->SetInfo("ModDate", now);
  return std::make_unique<TEngineDocument>(std::move(doc));
}

void TKestrin::AppendAndSelect(std::unique_ptr<TEngineDocument> doc) {
  TEngineDocument* raw = doc.get();
  FDocs.push_back(std::move(doc));
  SelectDocument(RegisterHandle(raw));
  SelectPage(1);
}

int32_t TKestrin::RegisterHandle(void* object) {
  if (object == nullptr) return 0;
  for (size_t i = 0; i < FIntCasts.size(); ++i)
    if (FIntCasts[i] == object) return kHandleBase + static_cast<int32_t>(i);
  FIntCasts.push_back(object);
  return kHandleBase + static_cast<int32_t>(FIntCasts.size() - 1);
}

void* TKestrin::ResolveHandle(int32_t handle) const {
  if ((handle & kHandleBase) != kHandleBase) return nullptr;
  const size_t pos = static_cast<size_t>(handle & kHandleMask);
  return pos < FIntCasts.size() ? FIntCasts[pos] : nullptr;
}

TEngineDocument* TKestrin::DocumentOfHandle(int32_t handle) const {
  void* p = ResolveHandle(handle);
  if (p == nullptr) return nullptr;
  // A handle names a document only while the document is in the list; the
  // table keeps stale entries so that handles are never reused.
  for (const auto& d : FDocs)
    if (d.get() == p) return d.get();
  return nullptr;
}

namespace {

// Writes the warnings whose count differs from the one reported before
// (all of them for an empty reported), and remembers the counts.
void WriteWarnings(std::FILE* out, const diag::TDiagnostics& diagnostics, std::vector<uint64_t>& reported) {
  const std::vector<diag::TWarning>& warnings = diagnostics.Warnings();
  if (reported.size() > warnings.size()) reported.clear();  // a new list
  reported.resize(warnings.size(), 0);
  for (size_t i = 0; i < warnings.size(); ++i) {
    if (warnings[i].Count == reported[i]) continue;
    reported[i] = warnings[i].Count;
    std::fprintf(out, "warning: %s\n", diag::FormatWarning(warnings[i]).c_str());
  }
  std::fflush(out);
}

}  // namespace

void TKestrin::ReportWarnings() {
  if (FWarningOutput == nullptr) return;
  for (const auto& d : FDocs) WriteWarnings(FWarningOutput, d->Doc->Diagnostics(), d->ReportedCounts);
}

int32_t TKestrin::LastErrorCode() {
  const int32_t c = FLastErrorCode;
  FLastErrorCode = 0;
  return c;
}

int32_t TKestrin::SetJPEGQuality(int32_t Quality) {
  FJPEGQuality = static_cast<uint32_t>(Quality < 1 ? 1 : Quality > 100 ? 100 : Quality);
  return 1;
}

void TKestrin::SetError(int32_t code, std::string text) {
  FLastErrorCode = code;
  FLastErrorText = std::move(text);
  FLastErrorReason.clear();
}

void TKestrin::ClearError() { SetError(0); }

int32_t TKestrin::LoadFromFile(const std::u16string& FileName, const std::u16string& Password) {
  ClearError();
  FLoadFailed = true;  // until a document is in
  std::error_code ec;
  const std::filesystem::path path = PathOf(FileName);
  if (FileName.empty() || !std::filesystem::is_regular_file(path, ec)) {
    SetError(kErrCannotOpen);
    if (!FileName.empty()) FLastErrorReason = FileReadReason(path);
    return 0;
  }
  int32_t result = 0;
  try {
    if (!std::ifstream(path, std::ios::binary)) {
      SetError(kErrCannotOpen);
      FLastErrorReason = FileReadReason(path);
      return 0;
    }
    // The document keeps the file open and reads it on demand.
    result = LoadDocument([&](pdf::TPDFDocument& doc) { return doc.LoadFromFile(path, Password); });
  } catch (const std::bad_alloc&) {
    result = 0;
    SetError(kErrCannotOpen, kOutOfMemoryText);
  } catch (...) {
    result = 0;
    SetError(kErrCannotOpen);
  }
  if (result != 1 && FLastErrorCode == 0) SetError(kErrCannotOpen);
  return result;
}

int32_t TKestrin::LoadFromStream(std::istream& Stream, const std::u16string& Password) {
  return LoadDocument([&](pdf::TPDFDocument& doc) { return doc.LoadFromStream(Stream, Password); });
}

int32_t TKestrin::LoadDocument(const std::function<int(pdf::TPDFDocument&)>& load) {
  ClearError();
  FLoadFailed = true;  // until a document is in
  try {
    auto doc = std::make_unique<pdf::TPDFDocument>();
    const int loaded = load(*doc);
    if (loaded != pdf::kLoadOK && FWarningOutput != nullptr) {
      // What made the file unreadable, before the document goes.
      std::vector<uint64_t> none;
      WriteWarnings(FWarningOutput, doc->Diagnostics(), none);
    }
    if (loaded == pdf::kLoadBadPassword) {
      SetError(kErrPassword);
      return 0;
    }
    if (loaded != pdf::kLoadOK) {
      SetError(kErrCannotOpen);
      return 0;
    }
    AppendAndSelect(std::make_unique<TEngineDocument>(std::move(doc)));
    FLoadFailed = false;
    ReportWarnings();
    return 1;
  } catch (const std::bad_alloc&) {
    // Not a verdict on the file: the code stays, the text says what it was.
    SetError(kErrCannotOpen, kOutOfMemoryText);
    return 0;
  } catch (...) {
    SetError(kErrCannotOpen);
    return 0;
  }
}

int32_t TKestrin::PageCount() { return FSelDoc->Doc->GetPageCount(); }

int32_t TKestrin::SaveToFile(const std::u16string& FileName) {
  ClearError();
  // The engine's own blank document stands in until a document is loaded
  // or made (and stays selected after a failed load): saving it would pass
  // a blank page off as the file asked for, over whatever is there.
  if (FSelDoc->Placeholder) {
    FLastErrorText = FLoadFailed ? "no document is loaded: the last load failed" : "no document is loaded";
    return 0;
  }
  try {
    if (!FSelDoc->UserModDate) FSelDoc->Doc->SetInfo("ModDate", pdf::Utf8ToWide(PdfDateNow()));
    if (FileName.empty()) return 0;
    const bool saved = FSelDoc->Doc->SaveToFile(PathOf(FileName));
    ReportWarnings();  // writing parses every object not read before
    if (saved) return 1;
    // Saving records no code, only its reason.
    FLastErrorText = FSelDoc->Doc->LastSaveError();
    return 0;
  } catch (const std::bad_alloc&) {
    FLastErrorText = kOutOfMemoryText;
    return 0;
  } catch (...) {
    return 0;
  }
}

int32_t TKestrin::SelectDocument(int32_t DocumentID) {
  TEngineDocument* d = DocumentOfHandle(DocumentID);
  if (d == nullptr) return 0;
  FSelDoc = d;
  return 1;
}

int32_t TKestrin::SelectedDocument() { return RegisterHandle(FSelDoc); }

int32_t TKestrin::DocumentCount() const { return static_cast<int32_t>(FDocs.size()); }

int32_t TKestrin::GetDocumentID(int32_t Index) {
  if (Index < 1 || Index > DocumentCount()) return 0;
  return RegisterHandle(FDocs[static_cast<size_t>(Index - 1)].get());
}

int32_t TKestrin::NewDocument() {
  try {
    AppendAndSelect(MakeBlankDocument());
    return SelectedDocument();
  } catch (const std::bad_alloc&) {
    FLastErrorText = kOutOfMemoryText;
    return 0;
  } catch (...) {
    return 0;
  }
}

int32_t TKestrin::RemoveDocument(int32_t DocumentID) {
  TEngineDocument* d = DocumentOfHandle(DocumentID);
  if (d == nullptr) return 0;
  if (FDocs.size() == 1) {
    // An engine always keeps one document: a new blank one replaces the last.
    FDocs.push_back(MakeBlankDocument());
    FDocs.back()->Placeholder = true;
    RegisterHandle(FDocs.back().get());
  }
  size_t pos = 0;
  while (FDocs[pos].get() != d) ++pos;
  if (FSelDoc == d) {
    TEngineDocument* next = pos > 0 ? FDocs[pos - 1].get() : FDocs[pos + 1].get();
    SelectDocument(RegisterHandle(next));
  }
  FDocs.erase(FDocs.begin() + static_cast<long>(pos));
  return 1;
}

int32_t TKestrin::SelectPage(int32_t PageNumber) {
  pdf::TPDFPageTree& tree = FSelDoc->Doc->PageTree();
  tree.SetPage(PageNumber);
  return tree.CurrentPage() == PageNumber ? 1 : 0;
}

int32_t TKestrin::SelectedPage() { return FSelDoc->Doc->PageTree().CurrentPage(); }

// Form members: the selected document's form, built on first use.
int32_t TKestrin::FormFieldCount() { return pdf::FormFieldCount(FSelDoc->GetForm()); }

std::u16string TKestrin::GetFormFieldTitle(int32_t Index) {
  return pdf::GetFormFieldTitle(FSelDoc->GetForm(), Index);
}

int32_t TKestrin::GetFormFieldType(int32_t Index) { return pdf::GetFormFieldType(FSelDoc->GetForm(), Index); }

std::u16string TKestrin::GetFormFieldValue(int32_t Index) {
  return pdf::GetFormFieldValue(FSelDoc->GetForm(), Index);
}

std::u16string TKestrin::GetFormFieldValueByTitle(const std::u16string& Title) {
  return pdf::GetFormFieldValueByTitle(FSelDoc->GetForm(), Title);
}

int32_t TKestrin::SetFormFieldValue(int32_t Index, const std::u16string& Value) {
  return pdf::SetFormFieldValue(FSelDoc->GetForm(), Index, Value);
}

int32_t TKestrin::SetFormFieldValueByTitle(const std::u16string& Title, const std::u16string& Value) {
  return pdf::SetFormFieldValueByTitle(FSelDoc->GetForm(), Title, Value);
}

}  // namespace quarvel::engine
