// The Latin character set, the Symbol table and the base encodings.
#include <algorithm>
#include <cstdio>

#include "pdf/fonts/font_tables.h"
#include "pdf/fonts/font_tables_data.h"

namespace quarvel::pdf::fonts {
namespace {

using namespace tables_detail;

// Owns the inflated text, the glyphs whose names point into it, and a second order for lookups by
// Unicode value. Glyphs must not be reordered after construction, since ByUnicode holds positions
// in it.
struct TLatinData {
  TLatinData() : Text(LoadFontTable("latin")) {
    // name std mac win pdf Unicode(hex)
    for (const auto& row : SplitRows(Text)) {
      if (row.size() < 6) continue;
      // A code of 0 means that the encoding lacks the glyph; a field that is not a number ends up
      // as 0 too.
      auto code = [&](size_t i) { return static_cast<uint8_t>(ParseInt(row[i]) & 0xFF); };
      Glyphs.push_back({row[0], code(1), code(2), code(3), code(4), static_cast<uint16_t>(ParseInt(row[5], 16))});
    }
    std::sort(Glyphs.begin(), Glyphs.end(), [](const TLatinGlyph& a, const TLatinGlyph& b) { return a.Name < b.Name; });
    for (size_t i = 0; i < Glyphs.size(); ++i) ByUnicode.push_back(i);
    // The sort is stable over indexes that start in name order, so of several glyphs with one
    // Unicode value the alphabetically first name comes first, and that is the one FindByUnicode
    // returns.
    std::stable_sort(ByUnicode.begin(), ByUnicode.end(),
                     [&](size_t a, size_t b) { return Glyphs[a].Unicode < Glyphs[b].Unicode; });
  }
  std::string Text;
  std::vector<TLatinGlyph> Glyphs;  // sorted by name
  std::vector<size_t> ByUnicode;    // indexes of Glyphs sorted by Unicode value
};

// Built on the first call and never changed, so glyph pointers handed out by the lookups stay
// valid.
const TLatinData& Latin() {
  static const TLatinData data;
  return data;
}

// Works like TLatinData, with one more index from character code to glyph for the built-in
// encoding.
struct TSymbolData {
  TSymbolData() : Text(LoadFontTable("symbol")) {
    ByCode.fill(-1);
    // name code Unicode(hex) width
    for (const auto& row : SplitRows(Text)) {
      if (row.size() < 4) continue;
      Glyphs.push_back({row[0], static_cast<uint8_t>(ParseInt(row[1]) & 0xFF),
                        static_cast<uint16_t>(ParseInt(row[2], 16)), static_cast<uint16_t>(ParseInt(row[3]))});
    }
    std::sort(Glyphs.begin(), Glyphs.end(), [](const TSymbolGlyph& a, const TSymbolGlyph& b) { return a.Name < b.Name; });
    // Both indexes store positions, so they are filled after the sort by name. If two glyphs share
    // a code, the later name keeps it.
    for (size_t i = 0; i < Glyphs.size(); ++i) {
      ByCode[Glyphs[i].Code] = static_cast<int16_t>(i);
      ByUnicode.push_back(i);
    }
    std::stable_sort(ByUnicode.begin(), ByUnicode.end(),
                     [&](size_t a, size_t b) { return Glyphs[a].Unicode < Glyphs[b].Unicode; });
  }
  std::string Text;
  std::vector<TSymbolGlyph> Glyphs;  // sorted by name
  std::vector<size_t> ByUnicode;
  std::array<int16_t, 256> ByCode{};
};

const TSymbolData& Symbol() {
  static const TSymbolData data;
  return data;
}

// Needs glyphs sorted by name. lower_bound gives the first name not less than the wanted one, so
// equality still has to be checked.
template <class TGlyph>
const TGlyph* FindByName(const std::vector<TGlyph>& glyphs, std::string_view name) {
  const auto at = std::lower_bound(glyphs.begin(), glyphs.end(), name,
                                   [](const TGlyph& g, std::string_view n) { return g.Name < n; });
  return at != glyphs.end() && at->Name == name ? &*at : nullptr;
}

// Searches order, whose entries are positions in glyphs arranged by Unicode value; glyphs itself
// is in name order and could not be halved on that key.
template <class TGlyph>
const TGlyph* FindByUnicode(const std::vector<TGlyph>& glyphs, const std::vector<size_t>& order, uint32_t unicode) {
  const auto at = std::lower_bound(order.begin(), order.end(), unicode,
                                   [&](size_t i, uint32_t u) { return glyphs[i].Unicode < u; });
  return at != order.end() && glyphs[*at].Unicode == unicode ? &glyphs[*at] : nullptr;
}

using TNames = std::array<std::string, 256>;

// Builds the six code-to-name tables in one pass. The names are copied into strings, so the result
// does not depend on the loaded texts.
std::array<TNames, 6> BuildBaseEncodings() {
  std::array<TNames, 6> bases;
  for (int base = 0; base < 4; ++base) bases[base].fill(".notdef");
  bases[beMacExpert].fill(".notdef");
  for (const TLatinGlyph& g : Latin().Glyphs) {
    const std::string name(g.Name);
    // Code 0 marks a glyph missing from an encoding, so slot 0 is never written here. A glyph may
    // sit at a different code in each of the four tables.
    if (g.Std) bases[beStandard][g.Std] = name;
    if (g.Mac) bases[beMacRoman][g.Mac] = name;
    if (g.Win) bases[beWinAnsi][g.Win] = name;
    if (g.PDF) bases[bePDFDoc][g.PDF] = name;
  }
  // The additions of ISO 32000-1 D.2: the no-break space and the soft hyphen
  // as "space" and "hyphen", every other unused WinAnsi code past 32 a bullet.
  bases[beMacRoman][202] = "space";
  TNames& win = bases[beWinAnsi];
  for (int code = 33; code < 256; ++code) {
    if (win[code] != ".notdef") continue;
    win[code] = code == 160 ? "space" : code == 173 ? "hyphen" : "bullet";
  }
  // code name
  const std::string expert = LoadFontTable("macexpert");
  for (const auto& row : SplitRows(expert)) {
    // A row with fewer than two fields or an unreadable code becomes -1 and is skipped by the
    // range check below.
    const int64_t code = row.size() >= 2 ? ParseInt(row[0], 10, -1) : -1;
    // The copy is needed: row[1] points into expert, which is gone when the function returns.
    if (code >= 0 && code < 256) bases[beMacExpert][code] = std::string(row[1]);
  }
  for (const TSymbolGlyph& g : Symbol().Glyphs) {
    char name[8];
    // Symbol codes are named by Unicode value, not by glyph name: alpha with 0x3B1 becomes
    // "U+03B1". The values have 16 bits, so the text takes 6 characters and a terminator and fits
    // the 8-byte buffer.
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(g.Unicode));
    bases[beSymbol][g.Code] = name;
  }
  return bases;
}

}  // namespace

// A base outside 0 to 5 falls back to the standard encoding. The reference is to a static table
// and stays valid.
const std::array<std::string, 256>& BaseEncodingNames(int32_t base) {
  static const std::array<TNames, 6> bases = BuildBaseEncodings();
  return bases[base >= 0 && base < 6 ? base : beStandard];
}

std::span<const TLatinGlyph> LatinCharset() { return Latin().Glyphs; }

const TLatinGlyph* FindLatinGlyph(std::string_view name) { return FindByName(Latin().Glyphs, name); }

const TLatinGlyph* FindLatinGlyphByUnicode(uint32_t unicode) {
  return FindByUnicode(Latin().Glyphs, Latin().ByUnicode, unicode);
}

std::span<const TSymbolGlyph> SymbolTable() { return Symbol().Glyphs; }

const TSymbolGlyph* FindSymbolGlyph(std::string_view name) { return FindByName(Symbol().Glyphs, name); }

const TSymbolGlyph* FindSymbolGlyphByUnicode(uint32_t unicode) {
  return FindByUnicode(Symbol().Glyphs, Symbol().ByUnicode, unicode);
}

namespace tables_detail {
// The Symbol glyph that the Symbol built-in encoding puts at a code.
const TSymbolGlyph* SymbolGlyphAt(uint8_t code) {
  // A uint8_t cannot run past the 256 slots, so only the -1 of an unused code needs a check.
  const int16_t i = Symbol().ByCode[code];
  return i < 0 ? nullptr : &Symbol().Glyphs[static_cast<size_t>(i)];
}
}  // namespace tables_detail

}  // namespace quarvel::pdf::fonts
