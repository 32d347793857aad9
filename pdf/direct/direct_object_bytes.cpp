#include "pdf/direct/direct_object_bytes.h"

#include <cmath>

namespace quarvel::pdf {
namespace {

constexpr TBytesView kEndStream = "endstream";
// A stream needs at least this many bytes after its dictionary.
constexpr size_t kMinStreamTail = 14;
// Bytes before the expected end that are searched for "endstream" when the
// declared length overshoots a little.
constexpr size_t kEndStreamLookBack = 21;

bool IsBlank(char c) { return c == '\0' || c == '\t' || c == '\f' || c == ' '; }

// The first "obj" at or after from that is not the tail of "endobj".
size_t FindObjKeyword(TBytesView bytes, size_t from) {
  for (size_t at = bytes.find("obj", from); at != TBytesView::npos; at = bytes.find("obj", at + 1)) {
    if (at < 3 || bytes.substr(at - 3, 3) != "end") return at;
  }
  return TBytesView::npos;
}

// The data from start up to the "endstream" at end, without the end of
// line in front of it.
TStreamExtent ExtentBefore(TBytesView body, size_t start, size_t end) {
  size_t stop = end;
  if (stop > start && body[stop - 1] == '\n') --stop;
  if (stop > start && body[stop - 1] == '\r') --stop;
  return TStreamExtent{start, stop - start};
}

std::optional<TStreamExtent> ExtentToLastEndStream(TBytesView body, size_t start) {
  const size_t end = body.rfind(kEndStream);
  if (end == TBytesView::npos || end < start) return std::nullopt;
  return ExtentBefore(body, start, end);
}

// The extent of length bytes ending at the "endstream" at end; data never
// takes bytes of the keyword itself.
TStreamExtent ExtentUpTo(TBytesView body, size_t start, size_t length, size_t end) {
  if (start + length > end) return ExtentBefore(body, start, end);
  return TStreamExtent{start, length};
}

}  // namespace

TBytesView ObjectBody(TBytesView bytes) {
  const size_t obj = FindObjKeyword(bytes, 0);
  if (obj == TBytesView::npos) return {};
  return bytes.substr(obj + 3);
}

std::optional<TStreamExtent> FindStreamExtent(TBytesView body, size_t afterDict,
                                              std::optional<double> declaredLength) {
  if (afterDict > body.size() || body.size() - afterDict < kMinStreamTail) return std::nullopt;
  const size_t keyword = body.find("stream", afterDict);
  if (keyword == TBytesView::npos) return std::nullopt;
  size_t pos = keyword + 6;
  while (pos < body.size() && IsBlank(body[pos])) ++pos;
  if (pos < body.size() && body[pos] == '\r') {
    ++pos;
    if (pos < body.size() && body[pos] == '\n') ++pos;
  } else if (pos < body.size() && body[pos] == '\n') {
    ++pos;
  } else {
    return std::nullopt;
  }
  const size_t start = pos;

  const double declared = declaredLength.value_or(-1);
  if (!(declared >= 0) || declared >= static_cast<double>(body.size() - start)) {
    return ExtentToLastEndStream(body, start);
  }
  const auto length = static_cast<size_t>(std::nearbyint(declared));
  size_t at = start + length;
  if (at >= body.size()) return ExtentToLastEndStream(body, start);
  while (at < body.size() && IsBlank(body[at])) ++at;
  if (at < body.size() && body[at] == 'n') --at;
  if (at < body.size() && body[at] == '\r') ++at;
  if (at < body.size() && body[at] == '\n') ++at;
  const size_t follow = at;

  const size_t end = body.find(kEndStream, follow);
  if (end != TBytesView::npos) return ExtentUpTo(body, start, length + (end - follow), end);
  for (size_t back = 1; back <= kEndStreamLookBack && follow >= start + back; ++back) {
    if (body.substr(follow - back).starts_with(kEndStream)) return ExtentUpTo(body, start, length, follow - back);
  }
  return std::nullopt;
}

}  // namespace quarvel::pdf
