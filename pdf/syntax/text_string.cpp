/*
 * Converts between PDF string bytes, UTF-16 text and UTF-8. One 256-entry table serves both
 * directions of the single-byte encoding: decoding indexes it by byte, encoding searches it by
 * character. Big-endian UTF-16 passes through one shared cleaning step both when read and when
 * written. The UTF-8 readers share a decoder that reports failure as length 0, and each caller
 * decides what a failure means. The functions keep no state between calls, so they need no set
 * order.
 */
#include "pdf/syntax/text_string.h"

#include <array>

namespace quarvel::pdf {
namespace {

// Starts as the identity, then the listed bytes are overwritten, so the fill must come first. An
// overwritten value can lose its byte: 0xA0 now gives U+20AC, so U+00A0 has none and forces UTF-16
// on encoding.
constexpr std::array<char16_t, 256> kPDFDocTable = [] {
  std::array<char16_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<char16_t>(i);
  constexpr struct {
    uint8_t byte;
    char16_t ch;
  } kDiffs[] = {
      {0x16, 0x0017}, {0x18, 0x02D8}, {0x19, 0x02C7}, {0x1A, 0x02C6}, {0x1B, 0x02D9},
      {0x1C, 0x02DD}, {0x1D, 0x02DB}, {0x1E, 0x02DA}, {0x1F, 0x02DC}, {0x7F, 0xFFFD},
      {0x80, 0x2022}, {0x81, 0x2020}, {0x82, 0x2021}, {0x83, 0x2026}, {0x84, 0x2014},
      {0x85, 0x2013}, {0x86, 0x0192}, {0x87, 0x2044}, {0x88, 0x2039}, {0x89, 0x203A},
      {0x8A, 0x2212}, {0x8B, 0x2030}, {0x8C, 0x201E}, {0x8D, 0x201C}, {0x8E, 0x201D},
      {0x8F, 0x2018}, {0x90, 0x2019}, {0x91, 0x201A}, {0x92, 0x2122}, {0x93, 0xFB01},
      {0x94, 0xFB02}, {0x95, 0x0141}, {0x96, 0x0152}, {0x97, 0x0160}, {0x98, 0x0178},
      {0x99, 0x017D}, {0x9A, 0x0131}, {0x9B, 0x0142}, {0x9C, 0x0153}, {0x9D, 0x0161},
      {0x9E, 0x017E}, {0x9F, 0xFFFD}, {0xA0, 0x20AC}, {0xAD, 0xFFFD},
  };
  for (const auto& d : kDiffs) t[d.byte] = d.ch;
  return t;
}();

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
bool IsNoncharacter(uint32_t cp) {
  return (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE;
}

// Copies UTF-16 code units, turning unpaired surrogates and noncharacters
// into U+FFFD.
template <class Emit>
void ForEachCleanUnit(TWideView units, Emit emit) {
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (IsHighSurrogate(u) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
      const char16_t lo = units[i + 1];
      const uint32_t cp = 0x10000 + ((uint32_t(u) - 0xD800) << 10) + (uint32_t(lo) - 0xDC00);
      ++i;
      // A pair is judged as one code point and replaced by a single unit: D83F DFFF is U+1FFFF, a
      // noncharacter, and gives one U+FFFD. Output is therefore never longer than input, which the
      // callers' reserve sizes count on.
      if (IsNoncharacter(cp)) {
        emit(u'\uFFFD');
      } else {
        emit(u);
        emit(lo);
      }
    } else if (IsHighSurrogate(u) || IsLowSurrogate(u) || IsNoncharacter(u)) {
      emit(u'\uFFFD');
    } else {
      emit(u);
    }
  }
}

}  // namespace

char16_t PDFDocToUnicode(uint8_t byte) { return kPDFDocTable[byte]; }

bool UnicodeToPDFDoc(char16_t ch, uint8_t& byte) {
  const auto low = static_cast<uint8_t>(ch & 0xFF);
  if (kPDFDocTable[low] == ch) {
    byte = low;
    return true;
  }
  // Reached by characters whose byte differs from their low 8 bits: U+20AC first tries 0xAC,
  // fails, and is found here at 0xA0. When nothing matches, byte is left as it was.
  for (int b = 0; b < 256; ++b) {
    if (kPDFDocTable[b] == ch) {
      byte = static_cast<uint8_t>(b);
      return true;
    }
  }
  return false;
}

TWideText DecodeTextString(TBytesView bytes) {
  TWideText out;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
    TWideText raw;
    raw.reserve((n - 1) / 2);
    size_t i = 2;
    for (; i + 1 < n; i += 2) raw += static_cast<char16_t>((p[i] << 8) | p[i + 1]);
    // An odd last byte becomes the high half of a unit: FE FF 00 41 42 gives U+0041 and U+4200.
    if (i < n) raw += static_cast<char16_t>(p[i] << 8);
    out.reserve(raw.size());
    ForEachCleanUnit(raw, [&](char16_t u) { out += u; });
  } else if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
    out.reserve((n - 2) / 2);
    // Here units are copied as read, without the cleaning step, and an odd last byte is dropped.
    for (size_t i = 2; i + 1 < n; i += 2) out += static_cast<char16_t>(p[i] | (p[i + 1] << 8));
  } else {
    out.resize(n);
    for (size_t i = 0; i < n; ++i) out[i] = kPDFDocTable[p[i]];
  }
  return out;
}

TBytes EncodeTextString(TWideView text, int options) {
  // Two leading units with high bytes E7 and F8 carry the length of the
  // text that follows in their low bytes.
  if (text.size() >= 2 && (text[0] >> 8) == 0xE7 && (text[1] >> 8) == 0xF8) {
    // Low byte first: E705 F801 gives 1 * 256 + 5 = 261 units. A count beyond the end is cut to
    // the text that is there.
    const size_t count = size_t(text[1] & 0xFF) * 256 + (text[0] & 0xFF);
    text = text.substr(2, count);
  }
  TBytes out;
  // Empty text gives no bytes at all, not even a byte order mark, whatever the options.
  if (text.empty()) return out;
  if ((options & 1) == 0) {
    out.resize(text.size());
    bool encodable = true;
    for (size_t i = 0; i < text.size() && encodable; ++i) {
      uint8_t b = 0;
      encodable = UnicodeToPDFDoc(text[i], b);
      out[i] = static_cast<char>(b);
    }
    if (encodable) return out;
    out.clear();
  }
  out.reserve(2 + text.size() * 2);
  out += '\xFE';
  out += '\xFF';
  ForEachCleanUnit(text, [&](char16_t u) {
    out += static_cast<char>(u >> 8);
    out += static_cast<char>(u & 0xFF);
  });
  return out;
}

void AppendUtf8(TBytes& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::filesystem::path FileNamePath(TWideView name) {
  // Not a template, so both branches must compile on every platform, though only one runs.
  if constexpr (sizeof(std::filesystem::path::value_type) == sizeof(char16_t)) {
    return std::filesystem::path(std::wstring(name.begin(), name.end()));
  } else {
    return std::filesystem::path(WideToUtf8(name));
  }
}

TBytes WideToUtf8(TWideView text) {
  TBytes out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

size_t DecodeUtf8At(TBytesView text, size_t at, char32_t& cp) {
  if (at >= text.size()) return 0;
  const auto lead = static_cast<uint8_t>(text[at]);
  size_t extra = 0;
  if (lead < 0x80) {
    cp = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
  } else {
    return 0;
  }
  // The check above keeps at below the size, so this subtraction cannot wrap.
  if (text.size() - at <= extra) return 0;
  // Keeps the lead byte's payload: the mask is 0x1F, 0x0F or 0x07 for 1, 2 or 3 continuation
  // bytes.
  char32_t value = lead & (0x3F >> extra);
  for (size_t k = 1; k <= extra; ++k) {
    const auto next = static_cast<uint8_t>(text[at + k]);
    if ((next & 0xC0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3F);
  }
  constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  // Lead bytes alone don't rule out every bad form: E0 80 80 decodes to 0, below the three-byte
  // minimum 0x800, and F4 90 80 80 to 0x110000. cp is set only after this test.
  if (value < kMinimum[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  cp = value;
  return extra + 1;
}

namespace {

void AppendUtf16(TWideText& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    // U+1F600 leaves 0xF600 after the subtraction, giving D83D and DE00.
    out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
  }
}

}  // namespace

TWideText Utf8ToWide(TBytesView text) {
  TWideText out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const size_t length = DecodeUtf8At(text, i, cp);
    AppendUtf16(out, length == 0 ? char32_t(0xFFFD) : cp);
    // Moving one byte after a failure guarantees progress and retries at the next byte, so a
    // cut-off E2 82 yields two U+FFFD.
    i += length == 0 ? 1 : length;
  }
  return out;
}

std::optional<TWideText> StrictUtf8ToWide(TBytesView text) {
  TWideText out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const size_t length = DecodeUtf8At(text, i, cp);
    // Testing the length, not the character, lets a validly encoded U+FFFD through. Empty input
    // gives empty text, not nullopt.
    if (length == 0) return std::nullopt;
    AppendUtf16(out, cp);
    i += length;
  }
  return out;
}

}  // namespace quarvel::pdf
