/*
 * Keeps a list of open links and runs each operation on the link whose address the caller passes.
 * Every operation looks the address up first, then turns exceptions other than std::bad_alloc into
 * result values. A link leaves the list, and is destroyed, through Close, which a successful save
 * calls itself.
 */
#include "pdf/direct/direct_files.h"

#include <algorithm>
#include <exception>
#include <new>

#include "pdf/syntax/text_string.h"

namespace quarvel::pdf {
namespace {

std::filesystem::path FilePath(TWideView name) { return FileNamePath(name); }

}  // namespace

int32_t OpenProblemCode(TSmartOpenProblem problem) {
  switch (problem) {
    case opFileNotFound:
      return kSmartErrNotFound;
    case opCouldNotOpen:
      return kSmartErrCannotOpen;
    case opBadStructure:
      return kSmartErrDamaged;
    case opBadPassword:
      return kSmartErrPassword;
    case opNone:
      break;
  }
  return 0;
}


TSmartPDFFiles::TSmartPDFFiles() = default;
TSmartPDFFiles::~TSmartPDFFiles() = default;

TSmartPDFFiles::TOpened TSmartPDFFiles::Open(TWideView fileName, TWideView password, bool readOnly) {
  try {
    auto link = std::make_unique<TSmartPDFLink>(FilePath(fileName), readOnly, password);
    if (!link->Okay()) return {nullptr, OpenProblemCode(link->OpenProblem())};
    // The list holds pointers, so a link keeps its address when the vector grows, and addresses
    // given out earlier still match.
    FOpenFiles.push_back(std::move(link));
    return {FOpenFiles.back().get(), 0};
  } catch (const std::bad_alloc&) {
    throw;  // running out of memory is no answer about the file
  } catch (const std::exception&) {
    // An exception names no particular problem, so the code stays 0.
    return {nullptr, 0};
  }
}

TSmartPDFLink* TSmartPDFFiles::Find(const void* obj) const {
  if (obj == nullptr) return nullptr;
  // obj is compared but never dereferenced, so a pointer to something else is simply not found.
  const auto it = std::find_if(FOpenFiles.begin(), FOpenFiles.end(),
                               [obj](const std::unique_ptr<TSmartPDFLink>& link) { return link.get() == obj; });
  return it == FOpenFiles.end() ? nullptr : it->get();
}

int32_t TSmartPDFFiles::GetPageCount(const void* obj) const {
  TSmartPDFLink* link = Find(obj);
  if (link == nullptr) return 0;
  try {
    return link->Document()->PageCount();
  } catch (const std::bad_alloc&) {
    throw;  // running out of memory is no answer about the file
  } catch (const std::exception&) {
    return 0;
  }
}

int32_t TSmartPDFFiles::SetInformation(const void* obj, TWideView key, TWideView value) {
  TSmartPDFLink* link = Find(obj);
  if (link == nullptr) return 0;
  try {
    link->Document()->SetInformation(WideToUtf8(key), value);
    // Reached only when the entry was set without an exception; the key must match in exact case.
    if (key == u"ModDate") link->Document()->SetUserModDate();
    return 1;
  } catch (const std::bad_alloc&) {
    throw;  // running out of memory is no answer about the file
  } catch (const std::exception&) {
    return 0;
  }
}

TSmartPDFFiles::TResult TSmartPDFFiles::SaveAsFile(const void* obj, TWideView outputName,
                                                   const TSmartSaveOptions& options) {
  TSmartPDFLink* link = Find(obj);
  if (link == nullptr) return {0, kSmartErrUnknownHandle, "unknown handle"};
  // The catch below and the switch share these two, so an exception ends in the same 403 result as
  // a reported write failure.
  TSmartReplaceResult result = rrWriteFailed;
  std::string reason;
  try {
    result = link->SaveAsFile(FilePath(outputName), options, &reason);
  } catch (const std::bad_alloc&) {
    throw;  // running out of memory is no answer about the file
  } catch (const std::exception& e) {
    result = rrWriteFailed;
    reason = e.what();
  }
  switch (result) {
    case rrReplaced:
      // This destroys the link, so neither link nor obj may be used afterwards. The failure cases
      // skip it, which lets the caller try again with another name.
      Close(link);
      return {1, 0, {}};
    case rrReplaceFailed:
      return {0, kSmartErrCannotReplace, reason};
    case rrWriteFailed:
      break;
  }
  return {0, kSmartErrSaveFailed, reason};
}

int32_t TSmartPDFFiles::Close(const void* obj) {
  const auto it = std::find_if(FOpenFiles.begin(), FOpenFiles.end(),
                               [obj](const std::unique_ptr<TSmartPDFLink>& link) { return link.get() == obj; });
  if (obj == nullptr || it == FOpenFiles.end()) return 0;
  // Erasing the owning pointer destroys the link and its document; the order of the other links is
  // kept.
  FOpenFiles.erase(it);
  return 1;
}

}  // namespace quarvel::pdf
