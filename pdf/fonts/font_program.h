// Glyph sources over font programs, read by FreeType: sfnt data
// (TrueType, collections, OpenType) and Type 1 / CFF programs. FreeType
// parses the programs and gives unhinted outlines in font units; the glyph
// lookup rules for selectors, the widths rules and the built-in encodings
// are ours.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/shared_bytes.h"
#include "pdf/fonts/glyph_source.h"

namespace quarvel::pdf::fonts {

using TFontBytes = quarvel::TSharedByteSpan;
using TEncodingNames = std::array<std::string, 256>;

// sfnt data: embedded TrueType programs, installed fonts and the built-in
// dingbats font.
class TPDFTrueTypeRasterizer2 final : public TPDFGlyphSource {
 public:
  // Loads sfnt data (member faceIndex of a collection; 0 when out of
  // range). Never fails: data FreeType refuses gives a source without
  // glyphs.
  static std::unique_ptr<TPDFTrueTypeRasterizer2> Load(TFontBytes data, int faceIndex = 0);
  ~TPDFTrueTypeRasterizer2() override;

  TGlyphSourceKind Kind() const override { return TGlyphSourceKind::gsTrueType; }
  const TGlyphOutline* Outline(std::string_view selector) override;
  std::optional<double> Advance(std::string_view selector) override;
  bool HasGlyphs() const override;

  // The data has a "CFF " table (OpenType with CFF outlines).
  bool HasCFFTable() const;
  // The font data the source was loaded from.
  const TFontBytes& Data() const;
  // Sets the symbolic rule from the descriptor's Flags (Symbolic = 4).
  void SetFlags(int32_t flags);
  bool Symbolic() const;
  // Selectors "GID:" + n name the Unicode value n rather than a glyph
  // index (a substituted face standing in for a CID font).
  void SetGIDIsUnicode(bool on);
  // Widths of an installed font for an encoding: each code whose glyph
  // name is a post name gets that glyph's advance (thousandths of an em);
  // else, above code 28, glyph code - 29 (the Macintosh glyph order);
  // else the width stays.
  void GetWidths(const TEncodingNames& encoding, std::array<double, 256>& widths) const;
  // Advance of a glyph in thousandths of an em; 750 when there are none.
  int GetWidth(int glyphIndex) const;
  int GlyphCount() const;

  bool FIsZapfDingbats = false;

 private:
  TPDFTrueTypeRasterizer2();
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

// Type 1 programs (PFA, PFB, or the three portions of /FontFile joined) and
// CFF data (bare, CID-keyed, or an OpenType font with a "CFF " table).
class TPDFType1Decoder final : public TPDFGlyphSource {
 public:
  // nullptr when FreeType refuses the program (the font then falls back
  // as when its program cannot be decoded).
  static std::unique_ptr<TPDFType1Decoder> LoadType1(TFontBytes data);
  static std::unique_ptr<TPDFType1Decoder> LoadCFF(TFontBytes data);
  ~TPDFType1Decoder() override;

  TGlyphSourceKind Kind() const override { return TGlyphSourceKind::gsType1; }
  const TGlyphOutline* Outline(std::string_view selector) override;
  std::optional<double> Advance(std::string_view selector) override;
  bool HasGlyphs() const override;

  // The program's built-in encoding (256 glyph names, ".notdef" or empty
  // where none); false when the program has none (a CID-keyed font).
  bool GetEncoding(TEncodingNames& encoding) const;
  // The CFF data is CID-keyed: "CID:" + n and "GID:" + n name CID n.
  bool IsCIDFont() const;

 private:
  TPDFType1Decoder();
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace quarvel::pdf::fonts
