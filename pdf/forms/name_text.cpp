/*
 * Turns name bytes into text, compares texts without regard to case and splits text into lines.
 * Folding maps one UTF-16 unit to one unit, so texts of different length can be called unequal at
 * once.
 */
#include "pdf/forms/name_text.h"

#include <cstdint>

#include "pdf/syntax/text_string.h"

namespace quarvel::pdf {
namespace {

char16_t FoldCase(char16_t c) {
  if (c >= u'A' && c <= u'Z') return c + 32;
  if (c < 0xC0) return c;
  if (c <= 0xDE) return c == 0xD7 ? c : c + 32;
  // Here a capital has the even code and its small letter the next odd one, so 0x100 becomes
  // 0x101; from 0x139 to 0x148 capitals are odd.
  if (c >= 0x100 && c <= 0x137) return c | 1;
  if (c >= 0x139 && c <= 0x148) return (c & 1) != 0 ? c + 1 : c;
  if (c >= 0x14A && c <= 0x177) return c | 1;
  if (c == 0x178) return 0xFF;
  if (c >= 0x179 && c <= 0x17E) return (c & 1) != 0 ? c + 1 : c;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
  if (c == 0x3C2) return 0x3C3;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

}  // namespace

TWideText NameToText(TBytesView name) {
  if (std::optional<TWideText> utf8 = StrictUtf8ToWide(name)) return *std::move(utf8);
  TWideText text;
  for (char b : name) text.push_back(PDFDocToUnicode(static_cast<uint8_t>(b)));
  return text;
}

bool SameTextIgnoringCase(TWideView a, TWideView b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

std::vector<TWideText> SplitLines(TWideView text) {
  // Starting with one line means that empty text gives one empty line, and a closing break leaves
  // an empty last line.
  std::vector<TWideText> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      lines.emplace_back();
    } else {
      lines.back().push_back(c);
    }
  }
  return lines;
}

}  // namespace quarvel::pdf
