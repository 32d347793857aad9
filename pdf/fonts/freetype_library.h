// FreeType behind the glyph sources: one FreeType library and one face per
// font program, and the outline loading in thousandths of an em. Only the
// sources' .cpp files include this header; FreeType stays out of the
// public ones.
#pragma once

#include "pdf/fonts/freetype_calls.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/fonts/font_program.h"
#include "pdf/fonts/glyph_source.h"

namespace quarvel::pdf::fonts {

// One font program opened by FreeType. Each face has a FreeType library of
// its own: a library and its faces may be used by one thread at a time, and
// a glyph source is used by the one thread that renders with it, so no
// lock is needed and sources on different threads never share state. The
// face keeps the bytes it was opened from for its whole life.
class TFreeTypeFace {
 public:
  // Opens member faceIndex of the data (0 when out of range) with the
  // first of the named FreeType drivers ("truetype", "cff", "type1") that
  // accepts it; nullptr when none does. Naming the drivers keeps the many
  // other formats FreeType reads (bitmap fonts, PFR, ...) out of reach of
  // document data.
  static std::unique_ptr<TFreeTypeFace> Open(TFontBytes data, std::initializer_list<const char*> drivers,
                                             int faceIndex = 0);
  ~TFreeTypeFace();
  TFreeTypeFace(const TFreeTypeFace&) = delete;
  TFreeTypeFace& operator=(const TFreeTypeFace&) = delete;

  FT_Face Face() const { return FFace; }
  const TFontBytes& Data() const { return FData; }
  int GlyphCount() const { return FFace ? static_cast<int>(FFace->num_glyphs) : 0; }
  // The font's units per em (1000 when FreeType gives none).
  int UnitsPerEm() const;

  // The outline of a glyph index in thousandths of an em, the font's own
  // matrix applied; false when FreeType cannot load the glyph, the glyph
  // is not an outline, or it has more than kMaxGlyphOutlinePoints points.
  bool LoadOutline(FT_UInt glyph, TGlyphOutline& outline) const;
  // The outline of a found glyph; nullopt for no glyph or one that fails.
  std::optional<TGlyphOutline> Outline(std::optional<FT_UInt> glyph) const {
    TGlyphOutline outline;
    if (!glyph || !LoadOutline(*glyph, outline)) return std::nullopt;
    return outline;
  }
  // The advance of a glyph in font units (FT_LOAD_NO_SCALE); false when
  // FreeType has none.
  bool AdvanceUnits(FT_UInt glyph, int64_t& advance) const;
  // The glyph's name; empty when the font has no glyph names.
  std::string GlyphName(FT_UInt glyph) const;
  // The bytes of an sfnt table; empty when there is none.
  std::vector<uint8_t> SfntTable(uint32_t tag) const;
  bool HasSfntTable(uint32_t tag) const;

 private:
  TFreeTypeFace() = default;
  FT_Library FLibrary = nullptr;
  FT_Face FFace = nullptr;
  TFontBytes FData;
  // Outlines are loaded at 1000 pixels per em (thousandths of an em in
  // 26.6), which makes FreeType apply every FontMatrix, including those of
  // CID-keyed CFF font dictionaries that unscaled loading cannot express;
  // when the size cannot be set, outlines are loaded unscaled in font units.
  bool FScaled = false;
};

// Converts a FreeType outline to a glyph outline, each coordinate
// multiplied by scale. Contours are closed; conic segments become
// quadratic ones and cubic stay cubic.
bool ConvertOutline(const FT_Outline& source, double scale, TGlyphOutline& outline);

// Selector parts: the decimal number after a prefix ("GID:12" -> 12);
// nullopt when the rest is not a number of at most nine digits.
std::optional<uint32_t> SelectorNumber(std::string_view selector, std::string_view prefix);

}  // namespace quarvel::pdf::fonts
