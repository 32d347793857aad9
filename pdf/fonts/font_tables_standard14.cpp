// The standard 14 fonts: the name table, FontBBox and widths.
#include <algorithm>

#include "pdf/fonts/font_tables.h"
#include "pdf/fonts/font_tables_data.h"

namespace quarvel::pdf::fonts {
namespace {

using namespace tables_detail;

// The standard-14 table: patterns, system names and
// the ascender and descender used for non-embedded standard fonts.
const TStandardFontRow kRows[] = {
    {0, "", "", 0, 0},
    {1, "Courier*CourierNew*CourierNewPS*", "CourierNew", 629, -157},
    {2, "Courier-Bold*Courier,Bold*CourierNew-Bold*CourierNew,Bold*CourierNewPS,Bold*CourierNewPS,BoldMT,Bold*"
        "CourierNewPS-Bold*",
     "CourierNew,Bold", 626, -142},
    {3, "Courier-BoldOblique*Courier,BoldItalic*CourierNew-BoldItalic*CourierNew,BoldItalic*"
        "CourierNewPS-BoldItalic*",
     "CourierNew,BoldItalic", 626, -142},
    {4, "Courier-Oblique*Courier,Italic*CourierNew-Italic*CourierNew,Italic*CourierNewPS-Italic*"
        "CourierNewPS,ItalicMT,Italic*",
     "CourierNew,Italic", 629, -157},
    {5, "Helvetica*Arial*ArialMT*HelveticaNeue-Roman*HelveticaNeue-UltraLight*", "Arial", 718, -207},
    {6, "Helvetica-Bold*Arial,BoldMT,Bold*Helvetica,Bold*Arial-Bold*Arial,Bold*Arial-Bold*HelveticaNeue,Bold*",
     "Arial,Bold", 718, -207},
    {7, "Helvetica-BoldOblique*Helvetica-BoldItalic*Helvetica,BoldItalic*Arial-BoldItalic*Arial,BoldItalic*",
     "Arial,BoldItalic", 718, -207},
    {8, "Helvetica-Oblique*Helvetica-Italic*Helvetica,Italic*Arial-Italic*Arial,Italic*", "Arial,Italic", 718, -207},
    {9, "Times-Roman*TimesNewRoman*TimesNewRomanPS*", "TimesNewRoman", 683, -217},
    {10, "Times-Bold*TimesNewRoman-Bold*TimesNewRoman,Bold*TimesNewRomanPS-Bold*TimesNewRomanPS,Bold*",
     "TimesNewRoman,Bold", 676, -205},
    {11, "Times-Italic*TimesNewRoman-Italic*TimesNewRoman,Italic*TimesNewRomanPS-Italic*", "TimesNewRoman,Italic",
     683, -205},
    {12, "Times-BoldItalic*TimesNewRoman-BoldItalic*TimesNewRoman,BoldItalic*TimesNewRomanPS-BoldItalic*",
     "TimesNewRoman,BoldItalic", 699, -205},
    {13, "Symbol*", "Symbol", 699, -205},
    {14, "ZapfDingbats*", "ZapfDingbats", 699, -205},
};
// Row 0 is not counted: kRows has 15 entries, and the blank one at index 0 answers for unknown
// fonts. Arrays indexed by row therefore need kRowCount + 1 places.
constexpr int32_t kRowCount = 14;

// The "standard14" entry: "bbox row x1 y1 x2 y2" lines, then per glyph of
// the 12 Latin fonts "name w1 ... w12" (rows 1-12).
struct TMetrics {
  // The two kinds of line are told apart by their first field and their field count; a line that
  // fits neither is ignored.
  TMetrics() : Text(LoadFontTable("standard14")) {
    for (const auto& row : SplitRows(Text)) {
      if (row[0] == "bbox" && row.size() == 6) {
        const int64_t r = ParseInt(row[1]);
        // The row number comes from the table text and indexes BBoxes, so it is checked first. An
        // unreadable number parses as 0 and is dropped here as well.
        if (r < 1 || r > kRowCount) continue;
        for (int i = 0; i < 4; ++i) BBoxes[r][i] = static_cast<int32_t>(ParseInt(row[2 + i]));
      } else if (row.size() == 13) {
        TWidths& w = Widths.emplace_back();
        w.Name = row[0];
        for (int i = 0; i < 12; ++i) w.Width[i] = static_cast<int16_t>(ParseInt(row[1 + i]));
      }
    }
    // LatinWidth halves this vector by name and depends on the order.
    std::sort(Widths.begin(), Widths.end(), [](const TWidths& a, const TWidths& b) { return a.Name < b.Name; });
  }
  struct TWidths {
    std::string_view Name;
    std::array<int16_t, 12> Width{};
  };
  std::string Text;
  // Zeroed at the start, so a font without a bbox line reports 0, 0, 0, 0.
  std::array<std::array<int32_t, 4>, kRowCount + 1> BBoxes{};
  std::vector<TWidths> Widths;  // sorted by name
};

const TMetrics& Metrics() {
  static const TMetrics metrics;
  return metrics;
}

// The row must be 1 to 12, which both callers check, because it is used as an index: row 5 reads
// Width[4]. An unknown name gives nullopt and leaves the default to the caller.
std::optional<int32_t> LatinWidth(int32_t row, std::string_view name) {
  const auto& widths = Metrics().Widths;
  const auto at = std::lower_bound(widths.begin(), widths.end(), name,
                                   [](const TMetrics::TWidths& w, std::string_view n) { return w.Name < n; });
  if (at == widths.end() || at->Name != name) return std::nullopt;
  return at->Width[static_cast<size_t>(row - 1)];
}

}  // namespace

// Returns the row whose pattern contains the name followed by '*', or 0. The '*' makes the match
// end where a listed name ends: "Arial" looks for "Arial*" and finds row 5, passing over
// "Arial,Bold*" in row 6. The start is not tied down, so "Roman" finds row 9 through
// "Times-Roman*".
int32_t FindStandardFontRow(std::string_view name) {
  // An empty name would match the end of every pattern.
  if (name.empty()) return 0;
  std::string key(name);
  key += '*';
  // Going from the last row down matters when a key occurs in several rows: the highest row wins.
  for (int32_t row = kRowCount; row >= 1; --row)
    if (kRows[row].Pattern.find(key) != std::string_view::npos) return row;
  return 0;
}

// An out-of-range row gives the blank row 0, so the reference can always be read.
const TStandardFontRow& StandardFontRow(int32_t row) { return kRows[row >= 1 && row <= kRowCount ? row : 0]; }

// Rows 1 to 12 share one width table, while Symbol and ZapfDingbats take the width from their own
// glyph records. nullopt stands for an unknown glyph as well as an unknown row.
std::optional<int32_t> StandardGlyphWidth(int32_t row, std::string_view glyphName) {
  if (row >= 1 && row <= 12) return LatinWidth(row, glyphName);
  if (row == 13) {
    const TSymbolGlyph* glyph = FindSymbolGlyph(glyphName);
    if (glyph) return glyph->Width;
  } else if (row == 14) {
    const TZapfGlyph* glyph = FindZapfGlyph(glyphName);
    if (glyph) return glyph->Width;
  }
  return std::nullopt;
}

std::array<int32_t, 4> StandardFontBBox(int32_t row) {
  return row >= 1 && row <= kRowCount ? Metrics().BBoxes[row] : std::array<int32_t, 4>{};
}

// Fills widths in place. What is not assigned keeps the caller's value: the whole array for a row
// outside 1 to 14, and the codes below 32 and at 255 for row 14. The caller has to set these
// beforehand.
void StandardFontWidths(int32_t row, const std::array<std::string, 256>& encoding,
                        const std::array<bool, 256>& differenced, std::array<double, 256>& widths) {
  if (row >= 1 && row <= 12) {
    for (size_t code = 0; code < 256; ++code) {
      std::optional<int32_t> width;
      // The name must be in the Latin character set before its width is looked up; ".notdef" or
      // any other name outside both tables gets 750.
      if (FindLatinGlyph(encoding[code])) width = LatinWidth(row, encoding[code]);
      widths[code] = width.value_or(750);
    }
  } else if (row == 13) {
    for (size_t code = 0; code < 256; ++code) {
      // Only a code changed by a differences array is looked up by name. For the others the
      // built-in Symbol encoding decides and encoding[code] is not read.
      const TSymbolGlyph* glyph = differenced[code] ? FindSymbolGlyph(encoding[code])
                                                    : tables_detail::SymbolGlyphAt(static_cast<uint8_t>(code));
      widths[code] = glyph ? glyph->Width : 750;
    }
  } else if (row == 14) {
    const TZapfTable& zapf = ZapfTable();
    // Here the code alone decides: encoding and differenced are not used, and an unused code gets
    // 0 where the other fonts get 750.
    for (size_t code = 32; code <= 254; ++code) {
      const int16_t i = zapf.ByCode[code];
      widths[code] = i < 0 ? 0 : zapf.Glyphs[static_cast<size_t>(i)].Width;
    }
  }
}

}  // namespace quarvel::pdf::fonts
