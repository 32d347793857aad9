// TKexPattern: set-up dispatch and the surface's read access.
#include "render/pattern.h"

#include <algorithm>

namespace quarvel::render {

using namespace quarvel::pdf;

namespace {

template <size_t N>
double At(const std::array<double, N>& values, int index) {
  // Callers may pass an index unchecked: for a four-element array, -1 and 4 both give 0.
  return index >= 0 && static_cast<size_t>(index) < N ? values[static_cast<size_t>(index)] : 0.0;
}

}  // namespace

void TKexPattern::Populate(TPDFObject* source) {
  TPDFObject* obj = FAccess.Resolve(source);
  // The reference is cast from source and not from obj, because resolving has already replaced it
  // with its target. A direct object therefore leaves the reference null.
  Populate(TPDFObjectAccess::DictionaryOf(obj), PDFCast<TPDFStream>(obj), PDFCast<TPDFIndRef>(source));
}

void TKexPattern::Populate(TPDFDictionary* dict, TPDFStream* stream, TPDFIndRef* ref) {
  // A pattern can be populated more than once, so the results of the previous source go back to
  // defaults first. The set-up methods rely on this: they return early on bad input and leave
  // untouched whatever they could not read.
  FSource = dict;
  FReference = ref;
  FStream = stream;
  FDecodeStream = FAccess.DecodeStream(stream);
  FPatternType = pkNothing;
  FPDFPatternType = ptNone;
  FPatternMatrix = {1, 0, 0, 1, 0, 0};
  FTilingType = FPaintType = 0;
  FBBox = {};
  FXStep = FYStep = 0;
  // The budget finds its entries by the pattern's address, so it is told when the tile goes;
  // otherwise it would go on counting bytes that this pattern no longer holds.
  if (FTileBudget != nullptr) FTileBudget->Forget(*this);
  FTile.reset();
  FRenderTile = nullptr;
  FTileScale = 1.0;
  FCoords = {};
  FDomain = {0, 1};
  FExtend = {};
  FRGBList.clear();
  FRGBOffsets.clear();
  FShadingType = 0;
  FBackground.reset();
  FShadingBBox.reset();
  FColour.reset();
  FFunction = TPDFShadingFunction();
  FFunctionDomain = {0, 1, 0, 1};
  FFunctionMatrix = {1, 0, 0, 1, 0, 0};
  FMesh.reset();
  FProblem.clear();
  if (dict == nullptr) return;
  // A pattern's Matrix places pattern space; a shading painted by sh has
  // none (the Matrix of a function-based shading is its own).
  const auto matrix = FAccess.ExactNumbers(dict->FindValueByKeyName("Matrix"), 6);
  // Without exactly six numbers the identity set above stays in force.
  if (matrix && dict->FindValueByKeyName("PatternType") != nullptr) {
    std::copy(matrix->begin(), matrix->end(), FPatternMatrix.begin());
  }

  // A missing or non-numeric PatternType reads as 0, which matches neither pattern branch.
  const int32_t patternType = FAccess.Integer(dict->FindValueByKeyName("PatternType"), 0);
  if (patternType == 1) {
    FPDFPatternType = ptTiling;
    SetUpTiling(dict);
  } else if (patternType == 2) {
    // This records what the source was, before set-up is tried. When set-up fails it stays
    // ptShading while FPatternType stays pkNothing.
    FPDFPatternType = ptShading;
    TPDFObject* shading = FAccess.Entry(dict, "Shading");
    // The stream handed on is that of the Shading entry, not the one this pattern came from; a
    // mesh reads its data from there.
    SetUpShading(TPDFObjectAccess::DictionaryOf(shading), PDFCast<TPDFStream>(shading), true);
  } else if (dict->FindValueByKeyName("PatternType") == nullptr && FAccess.Number(dict->FindValueByKeyName("ShadingType"))) {
    FPDFPatternType = ptShading;
    SetUpShading(dict, stream, false);
  }
}

double TKexPattern::GetBBox(int index) const { return At(FBBox, index); }

double TKexPattern::GetStep(int index) const {
  if (index == 0) return FXStep;
  if (index == 1) return FYStep;
  return 1.0;
}

double TKexPattern::GetMatrix(int index) const { return At(FPatternMatrix, index); }
double TKexPattern::GetCoords(int index) const { return At(FCoords, index); }
double TKexPattern::GetDomain(int index) const { return At(FDomain, index); }
double TKexPattern::GetFunctionDomain(int index) const { return At(FFunctionDomain, index); }

bool TKexPattern::GetExtend(int index) const { return (index == 0 || index == 1) && FExtend[static_cast<size_t>(index)]; }

double TKexPattern::GetRGBOffset(int sample) const {
  if (sample < 0 || sample >= static_cast<int>(FRGBOffsets.size())) return 0.0;
  return FRGBOffsets[static_cast<size_t>(sample)];
}

double TKexPattern::GetRGB(int sample, int component) const {
  // The colours and their offsets are filled in step by SetUpGradient, so one sample index is
  // valid for both lists.
  if (sample < 0 || sample >= GetRGBCount()) return 0.0;
  const TPDFRGBColor& rgb = FRGBList[static_cast<size_t>(sample)];
  switch (component) {
    case 0: return rgb.Red;
    case 1: return rgb.Green;
    case 2: return rgb.Blue;
    default: return 0.0;
  }
}

}  // namespace quarvel::render
