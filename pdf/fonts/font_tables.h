// The built-in font tables: base encodings, the Latin character set, the
// Symbol and ZapfDingbats tables, the glyph list, the standard 14 fonts'
// metrics, the CID-to-Unicode tables of the Adobe character collections,
// the predefined CMaps and the built-in dingbats font. The data is
// generated from Debian packages (scripts/gen_font_resources.py) and
// compiled in compressed; each table is unpacked on first use.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/shared_bytes.h"
#include "pdf/fonts/word_pair_list.h"

namespace quarvel::pdf::fonts {

// Base encodings: 0 Standard, 1 MacRoman, 2 WinAnsi, 3 PDFDoc, 4 MacExpert,
// 5 the Symbol font's built-in encoding in "U+XXXX" form.
enum TBaseEncoding : int32_t {
  beStandard = 0, beMacRoman = 1, beWinAnsi = 2, bePDFDoc = 3, beMacExpert = 4, beSymbol = 5,
};
// The 256 glyph names of a base encoding (".notdef" or empty where none,
// with the WinAnsi and MacRoman additions).
const std::array<std::string, 256>& BaseEncodingNames(int32_t base);

// One of the 229 names of the Latin character set with its codes (0: not
// in that encoding) and Unicode value.
struct TLatinGlyph {
  std::string_view Name;
  uint8_t Std = 0, Mac = 0, Win = 0, PDF = 0;
  uint16_t Unicode = 0;
};
std::span<const TLatinGlyph> LatinCharset();
const TLatinGlyph* FindLatinGlyph(std::string_view name);
const TLatinGlyph* FindLatinGlyphByUnicode(uint32_t unicode);

// One of the 189 glyphs of the Symbol font.
struct TSymbolGlyph {
  std::string_view Name;
  uint8_t Code = 0;  // in the Symbol built-in encoding
  uint16_t Unicode = 0;
  uint16_t Width = 0;
};
std::span<const TSymbolGlyph> SymbolTable();
const TSymbolGlyph* FindSymbolGlyph(std::string_view name);
const TSymbolGlyph* FindSymbolGlyphByUnicode(uint32_t unicode);

// The glyph list: the Unicode value of a glyph name, then "C" + decimal
// digits (at most 0xFFFF); 0 when nothing applies. Names beyond "z" find
// nothing.
uint32_t GlyphNameToUnicode(std::string_view name);
// The ZapfDingbats glyph list ("a1" -> U+2701); 0 when not there.
uint32_t ZapfDingbatsToUnicode(std::string_view name);

// The standard 14 fonts. Rows 1-14 as the name table lists them.
struct TStandardFontRow {
  int32_t Row = 0;
  std::string_view Pattern;     // "Courier*CourierNew*CourierNewPS*"
  std::string_view SystemName;  // "CourierNew"
  int32_t Ascender = 0;
  int32_t Descender = 0;
};
// The last row whose pattern holds name + "*"; 0 when none.
int32_t FindStandardFontRow(std::string_view name);
const TStandardFontRow& StandardFontRow(int32_t row);
// The width of a glyph in a row's font metrics (rows 1-12: the Latin
// fonts, 13 Symbol, 14 ZapfDingbats); nullopt when the font has no such
// glyph.
std::optional<int32_t> StandardGlyphWidth(int32_t row, std::string_view glyphName);
// FontBBox of a row's font: x1 y1 x2 y2.
std::array<int32_t, 4> StandardFontBBox(int32_t row);
// Widths by row for an encoding: rows 1-12 the Latin widths (750 for
// other names); row 13 the Symbol widths (the Symbol glyph at the code,
// or the named one where differences renamed it: differenced[c]);
// row 14 the ZapfDingbats widths of codes 32-254.
void StandardFontWidths(int32_t row, const std::array<std::string, 256>& encoding,
                        const std::array<bool, 256>& differenced, std::array<double, 256>& widths);

// The CID -> Unicode table of an Adobe character collection by its code
// page (932 Japan1, 936 GB1, 949 Korea1, 950 CNS1); nullptr for others.
// Built once per process.
const TKexWordPairList* CIDUnicodeTable(int32_t codePage);
// Latin proportional widths of HeiseiKakuGo-W5 by code; 0 when none.
int32_t HeiseiKakuGoW5Width(uint16_t code);
// CIDs 0-354 of an Adobe-Identity-0 standard font to Unicode; -1 none.
int32_t AdobeIdentityUnicode(int32_t cid);

// The 165 predefined CMaps: the 1-based position of a name (0 when not
// predefined) and the CMap text.
int32_t PredefinedCMapPosition(std::string_view name);
std::span<const std::string_view> PredefinedCMapNames();
std::optional<std::string> PredefinedCMapText(std::string_view name);

// The built-in dingbats TrueType font (cmaps (1,0) and (3,0), post names
// "a1", "a2", ...), unpacked once per process.
TSharedByteSpan BuiltinDingbatsFont();

}  // namespace quarvel::pdf::fonts
