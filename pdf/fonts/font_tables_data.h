// Inside the font tables (not for other users): the packed tables of
// resources/fonts/ inflated and split, and the ZapfDingbats table that the
// glyph list and the standard-14 widths share.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/fonts/font_tables.h"
#include "resources/font_resources.h"

namespace quarvel::pdf::fonts::tables_detail {

// The inflated bytes of a packed entry; empty when damaged.
std::string Inflate(const resources::TPackedResource& entry);
// The inflated entry of tables.pack; empty when missing.
std::string LoadFontTable(std::string_view name);

// The lines of a text table, each split at spaces.
std::vector<std::vector<std::string_view>> SplitRows(std::string_view text);
// A decimal (or, with base 16, hex) integer; fallback when it is not one.
int64_t ParseInt(std::string_view text, int base = 10, int64_t fallback = 0);

struct TZapfGlyph {
  std::string_view Name;
  uint8_t Code = 0;
  uint16_t Width = 0;
  uint16_t Unicode = 0;  // the published ZapfDingbats glyph list value
};
struct TZapfTable {
  TZapfTable();
  std::string Text;               // the inflated table; the names point into it
  std::vector<TZapfGlyph> Glyphs;  // sorted by name
  std::array<int16_t, 256> ByCode{};  // index into Glyphs, -1 when none
};
const TZapfTable& ZapfTable();
const TZapfGlyph* FindZapfGlyph(std::string_view name);

// The Symbol glyph that the Symbol built-in encoding puts at a code.
const TSymbolGlyph* SymbolGlyphAt(uint8_t code);

}  // namespace quarvel::pdf::fonts::tables_detail
