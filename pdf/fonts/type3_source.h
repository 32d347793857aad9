/*
 * Declares the glyph source for Type 3 fonts, which hands out glyph procedures by name and starts
 * with an identity font matrix.
 */
#pragma once
#include <array>
#include <string_view>
#include "base/bytes.h"
#include "pdf/fonts/glyph_source.h"
namespace quarvel::pdf { class TPDFDictionary; }
namespace quarvel::pdf::fonts {
class TPDFType3Rasterizer final : public TPDFGlyphSource {
 public:
  TGlyphSourceKind Kind() const override { return TGlyphSourceKind::gsType3; }
  const TBytes* GetCharProc(std::string_view name) const;
  std::array<double, 6> FontMatrix{1, 0, 0, 1, 0, 0};
  pdf::TPDFDictionary* FDict = nullptr;
};
}
