// The Adobe Glyph List and the ZapfDingbats glyph list.
#include <algorithm>
#include <utility>

#include "pdf/fonts/font_tables.h"
#include "pdf/fonts/font_tables_data.h"

namespace quarvel::pdf::fonts {
namespace {

using namespace tables_detail;

// The glyph list entry: 58 three-byte offsets (one per initial "A" ... "z"),
// then entries of a length byte, the name and a little-endian 16-bit value,
// sorted by name.
struct TGlyphList {
  TGlyphList() : Data(LoadFontTable("glyphlist")) {
    size_t pos = 58 * 3;
    while (pos < Data.size()) {
      const size_t length = static_cast<uint8_t>(Data[pos]);
      if (Data.size() - pos < 1 + length + 2) break;
      const std::string_view name(Data.data() + pos + 1, length);
      const auto* value = reinterpret_cast<const uint8_t*>(Data.data() + pos + 1 + length);
      Entries.emplace_back(name, static_cast<uint16_t>(value[0] | value[1] << 8));
      pos += 1 + length + 2;
    }
    std::sort(Entries.begin(), Entries.end());
  }
  std::string Data;
  std::vector<std::pair<std::string_view, uint16_t>> Entries;  // sorted by name
};

const TGlyphList& GlyphList() {
  static const TGlyphList list;
  return list;
}

}  // namespace

uint32_t GlyphNameToUnicode(std::string_view name) {
  // Only names from "A" to "z" have entries (the list's initials).
  if (name.empty() || name[0] < 'A' || name[0] > 'z') return 0;
  const auto& entries = GlyphList().Entries;
  const auto at = std::lower_bound(entries.begin(), entries.end(), name,
                                   [](const auto& e, std::string_view n) { return e.first < n; });
  if (at != entries.end() && at->first == name) return at->second;
  // "C" and decimal digits: the number, at most 0xFFFF.
  if (name.size() > 1 && name[0] == 'C' &&
      std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    uint32_t value = 0;
    for (char c : name.substr(1)) value = std::min<uint32_t>(value * 10 + static_cast<uint32_t>(c - '0'), 0xFFFF);
    return value;
  }
  return 0;
}

uint32_t ZapfDingbatsToUnicode(std::string_view name) {
  const TZapfGlyph* glyph = FindZapfGlyph(name);
  return glyph ? glyph->Unicode : 0;
}

}  // namespace quarvel::pdf::fonts
