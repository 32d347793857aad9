// TSmartPDFFiles: the files an engine holds open for direct access, and the
// operations its DA members wrap. The engine keeps the handles: it names a
// link by a handle of its own table and passes the object behind the
// handle here, which answers only for links of this list. Results and
// error codes are those the engine reports.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pdf/direct/direct_link.h"

namespace quarvel::pdf {

// Error codes of direct access, the same numbers as the engine's.
inline constexpr int32_t kSmartErrCannotOpen = 401;
inline constexpr int32_t kSmartErrCannotReplace = 402;
inline constexpr int32_t kSmartErrSaveFailed = 403;
inline constexpr int32_t kSmartErrPassword = 404;
inline constexpr int32_t kSmartErrDamaged = 409;
inline constexpr int32_t kSmartErrNotFound = 411;
inline constexpr int32_t kSmartErrUnknownHandle = 501;

// The error code of a problem; 0 for opNone.
int32_t OpenProblemCode(TSmartOpenProblem problem);

class TSmartPDFFiles {
 public:
  struct TOpened {
    TSmartPDFLink* Link = nullptr;  // the new open link, nullptr on failure
    int32_t ErrorCode = 0;          // on failure: 401, 404, 409, 411 or 0
  };
  struct TResult {
    int32_t Result = 0;
    int32_t ErrorCode = 0;
    std::string ErrorText;  // on failure: why, as the system said it where it did
  };

  TSmartPDFFiles();
  ~TSmartPDFFiles();
  TSmartPDFFiles(const TSmartPDFFiles&) = delete;
  TSmartPDFFiles& operator=(const TSmartPDFFiles&) = delete;

  // Failures become results and codes; only running out of memory throws
  // (std::bad_alloc), here and in the members below.
  TOpened Open(TWideView fileName, TWideView password, bool readOnly);
  // The link when obj is a link of this list, else nullptr.
  TSmartPDFLink* Find(const void* obj) const;
  size_t Count() const { return FOpenFiles.size(); }

  // The operations below answer 0 for an object that is no open link.
  int32_t GetPageCount(const void* link) const;
  // Key is set as its UTF-8 bytes; "ModDate" marks the date as the
  // caller's own, so saving keeps it. 1 when set.
  int32_t SetInformation(const void* link, TWideView key, TWideView value);
  // Writes the document and, on success, closes the link: {1, 0}. Else
  // {0, 501} for no open link, {0, 402} when an existing file could not be
  // replaced, {0, 403} for any other failure, each with its reason; the
  // link then stays open.
  TResult SaveAsFile(const void* link, TWideView outputName, const TSmartSaveOptions& options);
  // 1 when the link was open and is now closed.
  int32_t Close(const void* link);

 private:
  std::vector<std::unique_ptr<TSmartPDFLink>> FOpenFiles;
};

}  // namespace quarvel::pdf
