// Direct access: files read in place, named by handles of the engine's
// handle table, for counting pages and rewriting document information.
#include <new>

#include "engine/engine.h"
#include "engine/file_reason.h"
#include "engine/pdf_date.h"
#include "pdf/direct/direct.h"
#include "pdf/syntax/text_string.h"

namespace quarvel::engine {

namespace {
// Shared by the two open members, which differ only in readOnly. The code from Open is stored on
// success as well as failure, while the return value depends on the link alone. If Open throws,
// neither output is written and the caller's catch sets the error.
int32_t OpenWith(pdf::TSmartPDFFiles& files, const std::u16string& name,
                 const std::u16string& password, bool readOnly, int32_t* errorCode, void** link) {
  pdf::TSmartPDFFiles::TOpened opened = files.Open(name, password, readOnly);
  *errorCode = opened.ErrorCode;
  *link = opened.Link;
  return opened.Link != nullptr ? 1 : 0;
}
}  // namespace

int32_t TKestrin::DAOpenFile(const std::u16string& InputFileName, const std::u16string& Password) {
  ClearError();
  void* link = nullptr;
  try {
    // The code goes straight into FLastErrorCode, which is why the branch below can test it; codes
    // other than those two add no reason.
    if (!OpenWith(*FOpenFiles, InputFileName, Password, false, &FLastErrorCode, &link)) {
      // A file that cannot be read at all says why.
      if (FLastErrorCode == kErrNotFound || FLastErrorCode == kErrCannotOpen) {
        FLastErrorReason = FileReadReason(pdf::FileNamePath(InputFileName));
      }
      return 0;
    }
  } catch (const std::bad_alloc&) {
    SetError(kErrCannotOpen, kOutOfMemoryText);
    return 0;
  }
  // Registering comes last, so a failed open takes no entry in the handle table, whose entries are
  // never removed.
  return RegisterHandle(link);
}

int32_t TKestrin::DAOpenFileReadOnly(const std::u16string& InputFileName, const std::u16string& Password) {
  ClearError();
  void* link = nullptr;
  try {
    if (!OpenWith(*FOpenFiles, InputFileName, Password, true, &FLastErrorCode, &link)) {
      // A file that cannot be read at all says why.
      if (FLastErrorCode == kErrNotFound || FLastErrorCode == kErrCannotOpen) {
        FLastErrorReason = FileReadReason(pdf::FileNamePath(InputFileName));
      }
      return 0;
    }
  } catch (const std::bad_alloc&) {
    SetError(kErrCannotOpen, kOutOfMemoryText);
    return 0;
  }
  return RegisterHandle(link);
}

// There is no ClearError here, so a code left by an earlier member survives this call, even when
// memory runs out and only the text changes.
int32_t TKestrin::DAGetPageCount(int32_t FileHandle) {
  try {
    return FOpenFiles->GetPageCount(ResolveHandle(FileHandle));
  } catch (const std::bad_alloc&) {
    FLastErrorText = kOutOfMemoryText;  // no code of its own
    return 0;
  }
}

int32_t TKestrin::DASetInformation(int32_t FileHandle, const std::u16string& Key, const std::u16string& NewValue) {
  try {
    return FOpenFiles->SetInformation(ResolveHandle(FileHandle), Key, NewValue);
  } catch (const std::bad_alloc&) {
    FLastErrorText = kOutOfMemoryText;
    return 0;
  }
}

int32_t TKestrin::DASaveAsFile(int32_t FileHandle, const std::u16string& OutputFileName) {
  ClearError();
  pdf::TSmartSaveOptions options;
  options.ModDate = PdfDateNow();
  try {
    pdf::TSmartPDFFiles::TResult r = FOpenFiles->SaveAsFile(ResolveHandle(FileHandle), OutputFileName, options);
    // This runs after a successful save too, recording whatever code and text the save returned.
    // Only ErrorText is moved from, so r.Result can still be read.
    SetError(r.ErrorCode, std::move(r.ErrorText));
    return r.Result;
  } catch (const std::bad_alloc&) {
    SetError(kErrSaveFailed, kOutOfMemoryText);
    return 0;
  }
}

int32_t TKestrin::DACloseFile(int32_t FileHandle) { return FOpenFiles->Close(ResolveHandle(FileHandle)); }

// Saves over the file it opened. The results of setting the two entries and of closing are
// dropped, so the save alone decides the return value.
int32_t TxPDF::FixProducer(const std::u16string& FileName) {
  int32_t handle = DAOpenFile(FileName, u"");
  if (handle <= 0) return 0;
  DASetInformation(handle, u"Creator", kMakerName);
  DASetInformation(handle, u"Producer", kMakerName);
  int32_t saved = DASaveAsFile(handle, FileName);
  // Closing follows the save, which still needs the handle, and happens even when the save
  // returned 0.
  DACloseFile(handle);
  return saved;
}

}  // namespace quarvel::engine
