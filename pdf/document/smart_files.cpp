/*
 * Keeps a list of PDF files opened for direct access and lets callers reach them through plain
 * pointers used as handles. Open builds a link and gives out its address; the other calls compare
 * a handle with the addresses in the list before using it, so an unknown one yields a failure
 * value. Exceptions derived from std::exception are caught here and become result values. A
 * successful SaveAsFile also closes the file, so its handle is spent afterwards.
 */
#include "pdf/document/smart_files.h"

#include <algorithm>
#include <exception>

namespace quarvel::pdf {
namespace {

std::filesystem::path FilePath(TWideView name) { return std::filesystem::path(WideToUtf8(name)); }

// Writes one code point in one to four bytes, six bits to each trailing byte. U+20AC takes the
// three-byte branch and gives E2 82 AC. Surrogates must be resolved by the caller, since they are
// not checked here.
void AppendUtf8(TBytes& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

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

TBytes WideToUtf8(TWideView text) {
  TBytes out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Each half of the pair carries ten bits above 0x10000. D83D DE00 gives 0x10000 + 0xF400 +
      // 0x200 = U+1F600; the extra step of i then skips the second half.
      AppendUtf8(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

TSmartPDFFiles::TSmartPDFFiles() = default;
TSmartPDFFiles::~TSmartPDFFiles() = default;

TSmartPDFFiles::TOpened TSmartPDFFiles::Open(TWideView fileName, TWideView password, bool readOnly) {
  try {
    auto link = std::make_unique<TSmartPDFLink>(FilePath(fileName), readOnly, password);
    if (!link->Okay()) return {nullptr, OpenProblemCode(link->OpenProblem())};
    FOpenFiles.push_back(std::move(link));
    // The handle is the address of the link, not of its slot, so it stays valid when the vector
    // grows and moves its unique_ptrs.
    return {FOpenFiles.back().get(), 0};
  } catch (const std::exception&) {
    return {nullptr, 0};
  }
}

TSmartPDFLink* TSmartPDFFiles::Find(const void* obj) const {
  if (obj == nullptr) return nullptr;
  const auto it = std::find_if(FOpenFiles.begin(), FOpenFiles.end(),
                               [obj](const std::unique_ptr<TSmartPDFLink>& link) { return link.get() == obj; });
  return it == FOpenFiles.end() ? nullptr : it->get();
}

int32_t TSmartPDFFiles::GetPageCount(const void* obj) const {
  TSmartPDFLink* link = Find(obj);
  if (link == nullptr) return 0;
  try {
    return link->Document()->PageCount();
  } catch (const std::exception&) {
    return 0;
  }
}

int32_t TSmartPDFFiles::SetInformation(const void* obj, TWideView key, TWideView value) {
  TSmartPDFLink* link = Find(obj);
  if (link == nullptr) return 0;
  try {
    link->Document()->SetInformation(WideToUtf8(key), value);
    // Runs after the value is stored, so a throw from SetInformation leaves this call unmade. The
    // key is compared exactly, including case.
    if (key == u"ModDate") link->Document()->SetUserModDate();
    return 1;
  } catch (const std::exception&) {
    return 0;
  }
}

TSmartPDFFiles::TResult TSmartPDFFiles::SaveAsFile(const void* obj, TWideView outputName,
                                                   const TSmartSaveOptions& options) {
  TSmartPDFLink* link = Find(obj);
  if (link == nullptr) return {0, kSmartErrUnknownHandle};
  TSmartReplaceResult result = rrWriteFailed;
  try {
    result = link->SaveAsFile(FilePath(outputName), options);
  } catch (const std::exception&) {
    result = rrWriteFailed;
  }
  switch (result) {
    case rrReplaced:
      // Destroys the link, so neither link nor obj may be used after this. The failing results
      // leave the file in the list, and the caller still has to close it.
      Close(link);
      return {1, 0};
    case rrReplaceFailed:
      return {0, kSmartErrCannotReplace};
    case rrWriteFailed:
      break;
  }
  return {0, kSmartErrSaveFailed};
}

int32_t TSmartPDFFiles::Close(const void* obj) {
  const auto it = std::find_if(FOpenFiles.begin(), FOpenFiles.end(),
                               [obj](const std::unique_ptr<TSmartPDFLink>& link) { return link.get() == obj; });
  if (obj == nullptr || it == FOpenFiles.end()) return 0;
  FOpenFiles.erase(it);
  return 1;
}

}  // namespace quarvel::pdf
