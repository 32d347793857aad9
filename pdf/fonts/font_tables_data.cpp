/*
 * Inflates packed tables with zlib and cuts their text into rows of fields, which the table
 * constructors turn into sorted glyph arrays. LoadFontTable finds an entry and passes it to
 * Inflate; SplitRows and ParseInt then work on the resulting text. The fields are views, not
 * copies, so the inflated string has to outlive the rows and whatever is built from them. Failures
 * are not reported separately: a missing or damaged table is an empty string, which yields no
 * rows.
 */
#include "pdf/fonts/font_tables_data.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>

namespace quarvel::pdf::fonts::tables_detail {

std::string Inflate(const resources::TPackedResource& entry) {
  std::string out(entry.Size, '\0');
  // uncompress reads length as the room available and overwrites it with the number of bytes
  // produced.
  uLongf length = static_cast<uLongf>(out.size());
  const int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                            reinterpret_cast<const Bytef*>(entry.Compressed.data()),
                            static_cast<uLong>(entry.Compressed.size()));
  // Both directions of a size mismatch are caught: too much data for the buffer makes uncompress
  // fail, too little leaves length below out.size().
  if (rc != Z_OK || length != out.size()) return {};
  return out;
}

std::string LoadFontTable(std::string_view name) {
  const auto entry = resources::FontTableResource(name);
  return entry ? Inflate(*entry) : std::string();
}

std::vector<std::vector<std::string_view>> SplitRows(std::string_view text) {
  std::vector<std::vector<std::string_view>> rows;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    std::vector<std::string_view> fields;
    size_t at = 0;
    while (at < line.size()) {
      // npos is the largest size_t, so min turns "no further space" into the end of the line.
      const size_t space = std::min(line.find(' ', at), line.size());
      // A run of spaces adds no empty fields: "a  b" gives two.
      if (space > at) fields.push_back(line.substr(at, space - at));
      at = space + 1;
    }
    // Blank lines are dropped, so a caller may read row[0] of a returned row without checking.
    if (!fields.empty()) rows.push_back(std::move(fields));
    pos = end + 1;
  }
  return rows;
}

int64_t ParseInt(std::string_view text, int base, int64_t fallback) {
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The whole text must be used up: "12x", an empty field and an overflowing number all give the
  // fallback.
  return ec == std::errc() && end == text.data() + text.size() ? value : fallback;
}

TZapfTable::TZapfTable() : Text(LoadFontTable("zapfdingbats")) {
  ByCode.fill(-1);
  // name code width Unicode(hex)
  for (const auto& row : SplitRows(Text)) {
    if (row.size() < 4) continue;
    const int64_t code = ParseInt(row[1], 10, -1);
    if (code < 0 || code > 255) continue;
    Glyphs.push_back({row[0], static_cast<uint8_t>(code), static_cast<uint16_t>(ParseInt(row[2])),
                      static_cast<uint16_t>(ParseInt(row[3], 16))});
  }
  // FindZapfGlyph searches by halving and needs this order. ByCode stores positions in Glyphs, so
  // it can be filled only after the sort.
  std::sort(Glyphs.begin(), Glyphs.end(), [](const TZapfGlyph& a, const TZapfGlyph& b) { return a.Name < b.Name; });
  for (size_t i = 0; i < Glyphs.size(); ++i) ByCode[Glyphs[i].Code] = static_cast<int16_t>(i);
}

const TZapfTable& ZapfTable() {
  static const TZapfTable table;
  return table;
}

const TZapfGlyph* FindZapfGlyph(std::string_view name) {
  const auto& glyphs = ZapfTable().Glyphs;
  const auto at = std::lower_bound(glyphs.begin(), glyphs.end(), name,
                                   [](const TZapfGlyph& g, std::string_view n) { return g.Name < n; });
  return at != glyphs.end() && at->Name == name ? &*at : nullptr;
}

}  // namespace quarvel::pdf::fonts::tables_detail
