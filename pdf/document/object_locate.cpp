/*
 * Recovers object headers and stream data from file bytes whose recorded offsets and lengths may
 * be off. FindObjHeader tries the recorded offset and then its neighbourhood, testing each
 * candidate with MatchObjHeader. For a stream, FindStreamData takes the position after the
 * dictionary, and its result is the start that StreamDataLength measures from. The four public
 * functions keep no state and report a miss as nullopt.
 */
#include "pdf/document/object_locate.h"

#include <algorithm>
#include <cmath>

#include "pdf/syntax/char_class.h"

namespace quarvel::pdf {
namespace {

using chars::IsDigit;
using chars::IsWhite;

// Reads the decimal number at pos; false when there is none or it is not
// value.
bool ReadNumber(TBytesView src, size_t& pos, int64_t value) {
  const size_t start = pos;
  int64_t read = 0;
  // Twelve digits at most keep the value far from overflow; a thirteenth stays unread and makes
  // the header match fail.
  while (pos < src.size() && IsDigit(src[pos]) && pos - start < 12) {
    read = read * 10 + (src[pos] - '0');
    ++pos;
  }
  return pos > start && read == value;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\0' || c == '\f'; }

size_t SkipOneEndOfLine(TBytesView src, size_t pos) {
  if (pos < src.size() && src[pos] == '\r') ++pos;
  if (pos < src.size() && src[pos] == '\n') ++pos;
  return pos;
}

}  // namespace

std::optional<size_t> MatchObjHeader(TBytesView src, size_t pos, int32_t objNum, int32_t genNum) {
  // A search for "2 0 obj" must not match at the 2 of "12 0 obj".
  if (pos >= src.size() || (pos > 0 && IsDigit(src[pos - 1]))) return std::nullopt;
  if (!ReadNumber(src, pos, objNum)) return std::nullopt;
  const size_t afterNum = pos;
  while (pos < src.size() && IsWhite(src[pos])) ++pos;
  if (pos == afterNum || !ReadNumber(src, pos, genNum)) return std::nullopt;
  while (pos < src.size() && IsWhite(src[pos])) ++pos;
  if (src.substr(pos, 3) != "obj") return std::nullopt;
  pos += 3;
  if (pos < src.size() && !chars::IsWhiteOrDelimiter(src[pos])) return std::nullopt;
  return pos;
}

std::optional<size_t> FindObjHeader(TBytesView src, int64_t pos, int32_t objNum, int32_t genNum) {
  const auto size = static_cast<int64_t>(src.size());
  if (pos >= 0 && pos < size) {
    if (auto found = MatchObjHeader(src, static_cast<size_t>(pos), objNum, genNum)) return found;
  }
  const int64_t from = std::max<int64_t>(pos - kHeaderSlack, 0);
  const int64_t to = std::min(pos + kHeaderSlack, size - 1);
  for (int64_t p = from; p <= to; ++p) {
    if (auto found = MatchObjHeader(src, static_cast<size_t>(p), objNum, genNum)) return found;
  }
  return std::nullopt;
}

std::optional<size_t> FindStreamData(TBytesView src, size_t afterDict) {
  size_t pos = afterDict;
  for (;;) {
    while (pos < src.size() && IsWhite(src[pos])) ++pos;
    if (pos >= src.size() || src[pos] != '%') break;
    while (pos < src.size() && src[pos] != '\r' && src[pos] != '\n') ++pos;
  }
  if (src.substr(pos, 6) != "stream") return std::nullopt;
  pos += 6;
  while (pos < src.size() && IsBlank(src[pos])) ++pos;
  // "stream" must end its line; data right after it is taken as it is.
  return SkipOneEndOfLine(src, pos);
}

std::optional<size_t> StreamDataLength(TBytesView src, size_t dataStart, std::optional<double> declared) {
  if (dataStart > src.size()) return std::nullopt;
  const size_t room = src.size() - dataStart;
  if (declared && std::isfinite(*declared) && *declared >= 0 && *declared <= double(room)) {
    // The cast comes after the range test, because converting a NaN, negative or oversized double
    // to size_t is undefined.
    const auto length = static_cast<size_t>(std::nearbyint(*declared));
    if (length <= room) {
      size_t p = SkipOneEndOfLine(src, dataStart + length);
      for (int i = 0; i < 50 && p < src.size() && IsWhite(src[p]); ++i) ++p;
      if (src.substr(p, 9) == "endstream") return length;
    }
  }
  const size_t end = src.find("endstream", dataStart);
  if (end == TBytesView::npos) return std::nullopt;
  // With an endobj in between, the endstream found is taken to belong to a later object.
  if (src.substr(dataStart, end - dataStart).find("endobj") != TBytesView::npos) return std::nullopt;
  // Blanks go first, then a line feed, then a carriage return, so CR LF is removed as a pair:
  // "abc", CR LF and "endstream" give 3. Only one end of line goes; earlier ones stay as data.
  size_t stop = end;
  while (stop > dataStart && IsBlank(src[stop - 1])) --stop;
  if (stop > dataStart && src[stop - 1] == '\n') --stop;
  if (stop > dataStart && src[stop - 1] == '\r') --stop;
  return stop - dataStart;
}

}  // namespace quarvel::pdf
