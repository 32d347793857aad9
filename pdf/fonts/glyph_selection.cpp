// Glyph selection of composite fonts: the codes of a shown string, and the
// glyph selector and width of each code (the glyph selection rules).
#include <array>
#include <cstdio>

#include "pdf/fonts/font_collection.h"
#include "pdf/fonts/font_collection_impl.h"
#include "pdf/fonts/font_tables.h"

namespace quarvel::pdf::fonts {

namespace {

std::string GIDSelector(uint32_t n) { return "GID:" + std::to_string(n); }

// "U+" and at least four upper-case hex digits.
std::string UnicodeSelector(uint32_t unicode) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(unicode));
  return buf;
}

// The code point of a ToUnicode value: its first UTF-16 unit, or the
// surrogate pair it starts.
uint32_t CodePoint(const std::array<uint16_t, 4>& units, int32_t count) {
  const uint32_t high = units[0];
  if (high >= 0xD800 && high <= 0xDBFF && count >= 2 && units[1] >= 0xDC00 && units[1] <= 0xDFFF) {
    return 0x10000 + ((high - 0xD800) << 10) + (units[1] - 0xDC00u);
  }
  return high;
}

}  // namespace

void TPDFFontCollection::GetCodeList(const TPDFFontCollectionData& font, TBytesView text,
                                     std::vector<uint16_t>& codes) {
  codes.clear();
  if (text.empty()) return;
  if (!font.CIDSystemInfo.empty()) {
    // The encoding CMap splits the string; no CMap (-1) gives no codes.
    FImpl->CMaps.ResourceCMapCodeSplit(font.GIDToCIDMap, text, codes);
    return;
  }
  codes.reserve(text.size() / 2);
  for (size_t at = 0; at + 1 < text.size(); at += 2) {
    codes.push_back(static_cast<uint16_t>((static_cast<uint8_t>(text[at]) << 8) | static_cast<uint8_t>(text[at + 1])));
  }
}

// Substituted faces. The glyphs of a CIDFont that is drawn with an
// installed face cannot be addressed by "GID:" + CID, or + the raw code,
// which names a glyph index that means nothing in that face. Here,
// when the glyph source is an installed face standing in for the font
// (Substituted), the selector is "U+XXXX" of the character's Unicode
// value, which the installed face is looked up by: the ToUnicode value of
// the code when /ToUnicode maps it, else the CID's value in the
// collection's CID -> Unicode table (CIDToUnicode), else, with
// AdobeGIDType0, the value the 355-entry table gives the CID. Only when
// none of these knows the character does the "GID:" selector stay.
TGlyphChoice TPDFFontCollection::SelectGlyph(const TPDFFontCollectionData& font, uint16_t code) {
  TGlyphChoice choice;
  const bool byUnicode = font.Substituted;
  // 1. The ToUnicode value, for a font that is not embedded (or whose
  // installed stand-in is looked up by Unicode).
  const bool toUnicode = font.ToUnicodeMap != nullptr && (!font.Embedded || byUnicode);
  uint32_t m = code;
  bool found = false;
  bool fromToUnicode = false;
  uint32_t unicode = 0;
  if (toUnicode) {
    std::array<uint16_t, 4> units{};
    const int32_t count = font.ToUnicodeMap->GetValue(code, units);
    if (count >= 0) {
      m = units[0];
      unicode = CodePoint(units, count);
      found = fromToUnicode = true;
    }
  }
  // 2. The CID through the encoding CMap.
  const bool spaceKept = code == 32 && font.SingleByteCMap;
  if (!found) {
    if (font.HasOwnCIDToGIDMap && font.EncodingBuiltIn) {
      found = true;
    } else if (!spaceKept) {
      const int32_t cid = FImpl->CMaps.ResourceCMapGetValue(font.GIDToCIDMap, m);
      if (cid >= 0) {
        m = static_cast<uint32_t>(cid);
        found = true;
      }
    }
  }
  // The CID of the code, for the widths: M unless M came from ToUnicode.
  uint32_t cid = m;
  if (fromToUnicode) {
    const int32_t mapped = FImpl->CMaps.ResourceCMapGetValue(font.GIDToCIDMap, code);
    cid = mapped >= 0 ? static_cast<uint32_t>(mapped) : code;
  }

  // 3. The selector.
  if (byUnicode) {
    uint32_t value = fromToUnicode ? unicode : 0;
    if (value == 0 && font.CIDToUnicode != nullptr && cid <= 0xFFFF) {
      value = font.CIDToUnicode->Find(static_cast<uint16_t>(cid));
    }
    if (value == 0 && font.AdobeGIDType0 && cid < 355) {
      const int32_t adobe = AdobeIdentityUnicode(static_cast<int32_t>(cid));
      if (adobe > 0) value = static_cast<uint32_t>(adobe);
    }
    if (value != 0) choice.Selector = UnicodeSelector(value);
  }
  if (choice.Selector.empty()) {
    if (toUnicode) {
      choice.Selector = GIDSelector(code);
    } else if (!found && spaceKept) {
      choice.Selector = GIDSelector(32);
    } else if (font.HasOwnCIDToGIDMap || font.CIDToUnicode != nullptr) {
      const TKexWordPairList& map = font.HasOwnCIDToGIDMap ? font.CIDToGIDMap : *font.CIDToUnicode;
      const uint16_t value = m <= 0xFFFF ? map.Find(static_cast<uint16_t>(m)) : 0;
      choice.Selector = GIDSelector(value != 0 ? value : m);
    } else if (font.AdobeGIDType0 && !font.Embedded) {
      const int32_t value = m < 355 ? AdobeIdentityUnicode(static_cast<int32_t>(m)) : -1;
      if (value < 0) {
        choice.Selector = GIDSelector(m);
      } else {
        choice.Selector = GIDSelector(static_cast<uint32_t>(font.SubType == "CIDFontType0" ? value : std::max(value - 2, 0)));
      }
    } else {
      choice.Selector = GIDSelector(m);
    }
  }

  // 4. The width: the /W entry of the code's CID, else /DW. (Looking the raw
  // code up first when a ToUnicode map is used would be wrong whenever the
  // encoding CMap is not Identity.)
  if (font.CIDWidths) {
    choice.Width = font.CIDWidths->WidthOf(cid);
    choice.HasWidth = true;
  }
  return choice;
}

}  // namespace quarvel::pdf::fonts
