/*
 * Reads the version from a file's first bytes: each header form yields a run of digits and dots,
 * and only a run that passes the check counts.
 */
#include "pdf/document/header.h"

#include <algorithm>

#include "pdf/syntax/char_class.h"

namespace quarvel::pdf {
namespace {

TBytes VersionRun(TBytesView after) {
  after = after.substr(0, 10);
  size_t n = 0;
  while (n < after.size() && (chars::IsDigit(after[n]) || after[n] == '.')) ++n;
  return TBytes(after.substr(0, n));
}

bool ValidRun(const TBytes& run) {
  return std::count(run.begin(), run.end(), '.') <= 1 &&
         std::any_of(run.begin(), run.end(), [](char c) { return chars::IsDigit(c); });
}

}  // namespace

std::optional<TBytes> ReadHeaderVersion(TBytesView source) {
  const TBytesView head = source.substr(0, kHeaderSearchBytes);
  std::optional<TBytes> version;
  if (const size_t pdf = head.find("%PDF-"); pdf != TBytesView::npos) {
    TBytes run = VersionRun(head.substr(pdf + 5));
    // Cut only when the second dot is at index 3: "1.4.1" becomes "1.4", while "1.10.2" keeps both
    // dots and is refused.
    if (run.size() >= 4 && run[1] == '.' && run[3] == '.') run.resize(3);
    if (ValidRun(run)) version = run;
  }
  // Read second, so a valid version here wins: "%!PS-Adobe-3.0 PDF-1.5" gives "1.5".
  if (const size_t ps = head.find("%!PS-Adobe-"); ps != TBytesView::npos) {
    const TBytesView tail = head.substr(ps + 11, 20);
    if (const size_t pdf = tail.find("PDF-"); pdf != TBytesView::npos) {
      const TBytes run = VersionRun(head.substr(ps + 11 + pdf + 4));
      if (ValidRun(run)) version = run;
    }
  }
  return version;
}

}  // namespace quarvel::pdf
