// TPDFType3Rasterizer: the glyph source of a Type 3 font. It draws nothing
// itself: it keeps the font's FontMatrix and the decoded glyph procedure of
// each glyph name, which the interpreter runs with the matrix applied and
// the Type 3 dictionary (its /Resources) as resource holder.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "pdf/fonts/glyph_source.h"

namespace quarvel::pdf {
class TPDFDictionary;
}

namespace quarvel::pdf::fonts {

class TFontObjects;

class TPDFType3Rasterizer final : public TPDFGlyphSource {
 public:
  using TMatrix = std::array<double, 6>;

  TGlyphSourceKind Kind() const override { return TGlyphSourceKind::gsType3; }
  bool HasGlyphs() const override { return !FCharProcs.empty(); }

  // /FontMatrix: six numbers, the identity until an array of exactly six
  // numbers is read. Kept as read: a first element of 0 is no error here
  // (nothing divides by it).
  const TMatrix& FontMatrix() const { return FFontMatrix; }
  // The decoded procedure of a glyph name; nullptr when the font has none
  // for it (a /CharProcs entry that is not a stream gives an empty one).
  const pdf::TBytes* GetCharProc(std::string_view name) const;
  // The Type 3 font dictionary; its /Resources serve the procedures.
  pdf::TPDFDictionary* Dict() const { return FDict; }
  size_t CharProcCount() const { return FCharProcs.size(); }

  // LoadFromPDFDict: reads /FontMatrix and the /CharProcs entries of the
  // glyph names the font's encoding can reach (a Type 3 font shows only
  // those; at most 256 procedures are decoded, each stream once per
  // document).
  void LoadFromPDFDict(TFontObjects& objects, pdf::TPDFDictionary* dict,
                       const std::array<std::string, 256>& encoding);

 private:
  pdf::TPDFDictionary* FDict = nullptr;
  TMatrix FFontMatrix{1, 0, 0, 1, 0, 0};
  std::map<std::string, std::shared_ptr<const pdf::TBytes>, std::less<>> FCharProcs;
};

}  // namespace quarvel::pdf::fonts
