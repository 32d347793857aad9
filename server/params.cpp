/*
 * Cuts blank-separated words out of a text and turns a word into a number. Convert chains the two,
 * so a missing word arrives as an empty one and reads as 0, just like a malformed one.
 */
#include "server/params.h"

namespace quarvel::server {

std::u16string NthWord(std::u16string_view text, int n) {
  if (n < 1) return {};
  size_t i = 0;
  int k = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == u' ') ++i;
    if (i >= text.size()) break;
    size_t start = i;
    while (i < text.size() && text[i] != u' ') ++i;
    if (++k == n) return std::u16string(text.substr(start, i - start));
  }
  return {};
}

int32_t ParamToInt(std::u16string_view w) {
  if (w.empty()) return 0;
  bool negative = false;
  size_t i = 0;
  if (w[0] == u'+' || w[0] == u'-') {
    negative = w[0] == u'-';
    ++i;
  }
  int base = 10;
  if (i < w.size() && (w[i] == u'$' || w[i] == u'x' || w[i] == u'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < w.size() && w[i] == u'0' && (w[i + 1] == u'x' || w[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  // A lone sign or prefix, such as "-" or "0x", has no digits left here.
  if (i >= w.size()) return 0;
  // Magnitudes are accumulated with room for the one extra negative value.
  const int64_t limit = negative ? int64_t(INT32_MAX) + 1 : int64_t(INT32_MAX);
  int64_t v = 0;
  for (; i < w.size(); ++i) {
    char16_t c = w[i];
    int d;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else return 0;
    v = v * base + d;
    // Testing after each digit keeps v at or below limit, so the next v * base + d cannot overflow
    // int64_t however long the word is.
    if (v > limit) return 0;
  }
  return static_cast<int32_t>(negative ? -v : v);
}

}  // namespace quarvel::server
