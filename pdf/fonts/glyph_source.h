// TPDFGlyphSource: the glyph source a font record owns (its "rasterizer"):
// given a glyph selector it finds the glyph in a font program and gives the
// glyph's outline. Selectors are a glyph name, "GID:" + glyph index,
// "CID:" + code, "U+" + four hex digits or "PS:" + PostScript name.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quarvel::pdf::fonts {

// One glyph's outline in thousandths of an em (glyph space x 1000), y up,
// the font's own matrix already applied. Verbs take their points from
// Coords in order: Move and Line one point, Quad two (control, end), Cubic
// three (control, control, end), Close none.
struct TGlyphOutline {
  enum TVerb : uint8_t { vMove, vLine, vQuad, vCubic, vClose };
  std::vector<TVerb> Verbs;
  std::vector<double> Coords;  // x, y pairs

  bool Empty() const { return Verbs.empty(); }
  void MoveTo(double x, double y) { Verbs.push_back(vMove); Coords.insert(Coords.end(), {x, y}); }
  void LineTo(double x, double y) { Verbs.push_back(vLine); Coords.insert(Coords.end(), {x, y}); }
  void QuadTo(double cx, double cy, double x, double y) {
    Verbs.push_back(vQuad);
    Coords.insert(Coords.end(), {cx, cy, x, y});
  }
  void CubicTo(double ax, double ay, double bx, double by, double x, double y) {
    Verbs.push_back(vCubic);
    Coords.insert(Coords.end(), {ax, ay, bx, by, x, y});
  }
  void Close() { Verbs.push_back(vClose); }
};

enum class TGlyphSourceKind : uint8_t {
  gsTrueType,  // sfnt data: embedded TrueType, installed fonts, the built-in dingbats
  gsType1,     // Type 1 programs and CFF data (bare, CID-keyed or inside OpenType)
  gsType3,     // a Type 3 font's glyph procedures, run by the interpreter
};

class TPDFGlyphSource {
 public:
  virtual ~TPDFGlyphSource() = default;

  virtual TGlyphSourceKind Kind() const = 0;
  // The outline of the glyph the selector names; nullptr when the selector
  // finds no glyph. Outlines are cached per selector and live as long as
  // the source.
  virtual const TGlyphOutline* Outline(std::string_view /*selector*/) { return nullptr; }
  // The advance width of the glyph the selector names, in thousandths of
  // an em; nullopt when the selector finds no glyph.
  virtual std::optional<double> Advance(std::string_view /*selector*/) { return std::nullopt; }
  // Whether the program has at least one glyph.
  virtual bool HasGlyphs() const { return false; }

  // The text rendering mode the next glyphs are drawn in (0-7); the
  // interpreter sets it before each glyph.
  int RenderingMode = 0;
};

}  // namespace quarvel::pdf::fonts
