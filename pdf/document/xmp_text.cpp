/*
 * Converts text to and from the UTF-8 of the packet's tree: outgoing text has its surrogates
 * paired and its characters filtered, incoming text goes straight through Utf8ToWide.
 */
#include "pdf/document/xmp_text.h"

#include <cstdint>

#include "pdf/syntax/text_string.h"

namespace quarvel::pdf {

namespace {

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::string WideToXMLText(TWideView text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // The length test comes before the look ahead, so a high surrogate at the end falls to the
    // next branch.
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
      c = 0xFFFD;
    } else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      continue;
    }
    AppendUtf8(out, c);
  }
  return out;
}

TWideText XMLTextToWide(std::string_view text) { return Utf8ToWide(text); }

}  // namespace quarvel::pdf
