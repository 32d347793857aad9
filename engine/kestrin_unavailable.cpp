// The engine's operations before the PDF engine is built in: every one
// fails honestly, with kErrUnavailable or EngineUnavailable, and nothing
// pretends to have read or written a document.
#include "engine/engine.h"

namespace quarvel::engine {

TKestrin::TKestrin() = default;
TKestrin::~TKestrin() = default;

// Reading the code also resets it to 0, so a second call in a row returns 0 and the caller must
// keep the value.
int32_t TKestrin::LastErrorCode() {
  int32_t c = FLastErrorCode;
  FLastErrorCode = 0;
  return c;
}

int32_t TKestrin::SetJPEGQuality(int32_t Quality) {
  // Clamped while still signed: -5 becomes 1 and 250 becomes 100, so a negative number cannot turn
  // into a huge unsigned one.
  FJPEGQuality = static_cast<uint32_t>(Quality < 1 ? 1 : Quality > 100 ? 100 : Quality);
  return 1;
}

// Neither argument is looked at; the code set here stays until LastErrorCode takes it.
int32_t TKestrin::LoadFromFile(const std::u16string&, const std::u16string&) {
  FLastErrorCode = kErrUnavailable;
  return 0;
}
// Throws because a returned 0 could be taken for a real count; FLastErrorCode is left as it was.
int32_t TKestrin::PageCount() { throw EngineUnavailable("PageCount"); }
int32_t TKestrin::SaveToFile(const std::u16string&) {
  FLastErrorCode = kErrUnavailable;
  return 0;
}
int32_t TKestrin::RenderPageToFile(double, int32_t, int32_t, const std::u16string&) {
  FLastErrorCode = kErrUnavailable;
  return 0;
}
int32_t TKestrin::RenderDocumentToFile(double, int32_t, int32_t, int32_t, const std::u16string&) {
  FLastErrorCode = kErrUnavailable;
  return 0;
}
std::u16string TKestrin::RenderErrorText() { return {}; }
int32_t TKestrin::DAOpenFile(const std::u16string&, const std::u16string&) {
  FLastErrorCode = kErrUnavailable;
  return 0;
}
// Returns 0 without setting a code, so one left by a failed DAOpenFile is still there to read.
int32_t TKestrin::DAGetPageCount(int32_t) { return 0; }
int32_t TKestrin::DASetInformation(int32_t, const std::u16string&, const std::u16string&) { return 0; }
int32_t TKestrin::DASaveAsFile(int32_t, const std::u16string&) {
  FLastErrorCode = kErrUnavailable;
  return 0;
}
int32_t TKestrin::DACloseFile(int32_t) { return 0; }

// The form calls throw before any index or title is examined, and record no error code.
int32_t TKestrin::FormFieldCount() { throw EngineUnavailable("FormFieldCount"); }
std::u16string TKestrin::GetFormFieldTitle(int32_t) { throw EngineUnavailable("GetFormFieldTitle"); }
int32_t TKestrin::GetFormFieldType(int32_t) { throw EngineUnavailable("GetFormFieldType"); }
std::u16string TKestrin::GetFormFieldValue(int32_t) { throw EngineUnavailable("GetFormFieldValue"); }
std::u16string TKestrin::GetFormFieldValueByTitle(const std::u16string&) {
  throw EngineUnavailable("GetFormFieldValueByTitle");
}
int32_t TKestrin::SetFormFieldValue(int32_t, const std::u16string&) {
  throw EngineUnavailable("SetFormFieldValue");
}
int32_t TKestrin::SetFormFieldValueByTitle(const std::u16string&, const std::u16string&) {
  throw EngineUnavailable("SetFormFieldValueByTitle");
}

// Sets both entries and saves under the file's own name. With the DAOpenFile above, the handle is
// 0, so it stops at the first test and returns 0.
int32_t TxPDF::FixProducer(const std::u16string& FileName) {
  int32_t handle = DAOpenFile(FileName, u"");
  if (handle <= 0) return 0;
  DASetInformation(handle, u"Creator", kMakerName);
  DASetInformation(handle, u"Producer", kMakerName);
  // The result is held so that the handle is closed whether or not the save succeeded.
  int32_t saved = DASaveAsFile(handle, FileName);
  DACloseFile(handle);
  return saved;
}

}  // namespace quarvel::engine
