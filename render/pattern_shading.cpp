// TKexPattern: shadings of every type. Axial and radial shadings are
// sampled into a list of colours; function-based shadings keep their
// function; mesh shadings are read into patches (pattern_mesh.cpp).
#include <algorithm>
#include <cmath>
#include <memory>

#include "base/limits.h"
#include "render/pattern.h"

namespace quarvel::render {

using namespace quarvel::pdf;

namespace {

std::optional<std::array<bool, 2>> ReadExtend(const TPDFObjectAccess& access, TPDFDictionary* shading) {
  const auto* extend = PDFCast<TPDFArray>(access.Entry(shading, "Extend"));
  // Anything but two booleans gives nothing, and the caller then keeps both ends unextended, as
  // Populate left them.
  if (extend == nullptr || extend->GetCount() != 2) return std::nullopt;
  const auto* first = PDFCast<TPDFBoolean>(access.Resolve(extend->GetItem(0)));
  const auto* second = PDFCast<TPDFBoolean>(access.Resolve(extend->GetItem(1)));
  if (first == nullptr || second == nullptr) return std::nullopt;
  return std::array<bool, 2>{first->AsBoolean(), second->AsBoolean()};
}

}  // namespace

void TKexPattern::SetUpShading(TPDFDictionary* shading, TPDFStream* stream, bool asPattern) {
  if (shading == nullptr) return;
  const int32_t type = FAccess.Integer(shading->FindValueByKeyName("ShadingType"), 0);
  if (type < 1 || type > 7) return;
  auto colour = std::make_unique<TPDFShadingColour>(FColorManager, FAccess);
  // The colour space is loaded into a local and moved to FColour only on success. The set-up
  // methods below use FColour without a null check, so this has to come before them.
  if (!colour->Load(shading->FindValueByKeyName("ColorSpace"))) return;
  FColour = std::move(colour);
  FShadingType = type;

  if (const auto box = FAccess.ExactNumbers(shading->FindValueByKeyName("BBox"), 4)) {
    const auto& b = *box;
    // The corners may come in either order: [10 20 0 5] is kept as 0, 5, 10, 20.
    FShadingBBox = std::array<double, 4>{std::min(b[0], b[2]), std::min(b[1], b[3]), std::max(b[0], b[2]),
                                         std::max(b[1], b[3])};
  }
  // The background fills what a pattern's shading leaves uncovered.
  if (asPattern) {
    if (auto* background = PDFCast<TPDFArray>(FAccess.Entry(shading, "Background"))) {
      const std::vector<double> values = FAccess.Numbers(background);
      // A background whose length differs from the number of colour components is ignored. Numbers
      // counts a non-number as 0, so such an element does not shorten the list.
      if (static_cast<int>(values.size()) == FColour->Components()) FBackground = FColour->Convert(values);
    }
  }

  switch (type) {
    case 1: SetUpFunctionBased(shading); break;
    case 2: SetUpGradient(shading, 4); break;
    case 3: SetUpGradient(shading, 6); break;
    default:
      // Types 4 to 7 keep their patches in stream data, so a plain dictionary of these types
      // paints nothing.
      if (stream != nullptr) SetUpMesh(shading, stream);
      break;
  }
  // Each set-up method assigns FPatternType as its last step, so pkNothing here means it gave up,
  // and the colour space is of no more use. A new set-up method has to keep to that order.
  if (FPatternType == pkNothing) FColour.reset();
}

// coordCount is 4 for an axial and 6 for a radial shading; it sets the length Coords must have
// and, at the end, the kind of gradient.
void TKexPattern::SetUpGradient(TPDFDictionary* shading, int coordCount) {
  const auto coords = FAccess.ExactNumbers(shading->FindValueByKeyName("Coords"), static_cast<size_t>(coordCount));
  if (!coords) return;
  std::copy(coords->begin(), coords->end(), FCoords.begin());
  // Radii are not negative.
  if (coordCount == 6 && (FCoords[2] < 0 || FCoords[5] < 0)) return;
  if (const auto domain = FAccess.ExactNumbers(shading->FindValueByKeyName("Domain"), 2)) {
    FDomain = {(*domain)[0], (*domain)[1]};
  }
  if (const auto extend = ReadExtend(FAccess, shading)) FExtend = *extend;

  TPDFShadingFunction function;
  if (!function.Load(shading->FindValueByKeyName("Function"), 1, FColour->Components(), FAccess)) return;

  // At least the two ends, and no more samples than a gradient can use;
  // the samples run evenly over the domain. Past the stop limit only an
  // evenly spaced subset of them becomes stops (both ends included), and
  // only those are taken.
  const int steps = std::clamp(function.Steps(), 2, static_cast<int>(limits::kMaxShadingSamples));
  const int taken = std::min(steps, static_cast<int>(limits::kMaxGradientStops));
  FRGBList.reserve(static_cast<size_t>(taken));
  FRGBOffsets.reserve(static_cast<size_t>(taken));
  std::vector<double> outputs;
  for (int k = 0; k < taken; ++k) {
    // Spreads the stops over the samples by rounding. With 8 steps and 5 taken, i runs 0, 2, 4, 5,
    // 7; when all steps are taken, i equals k.
    const int i = static_cast<int>(std::lround(static_cast<double>(k) * (steps - 1) / (taken - 1)));
    // With a domain of 2 to 4 and 5 steps, i = 1 gives t = 2.5, while the offset stored below is
    // 0.25: offsets run from 0 to 1 whatever the domain is.
    const double t[1] = {FDomain[0] + (FDomain[1] - FDomain[0]) * i / (steps - 1)};
    function.Run(t, outputs);
    FRGBList.push_back(FColour->Convert(outputs));
    // The offset comes from i, not k, so a stop lies exactly where its colour was sampled. In the
    // example of 8 steps, the middle stop is at 4/7 and not at 1/2.
    FRGBOffsets.push_back(static_cast<double>(i) / (steps - 1));
  }
  FPatternType = coordCount == 4 ? pkAxialGradient : pkRadialGradient;
}

void TKexPattern::SetUpFunctionBased(TPDFDictionary* shading) {
  if (const auto domain = FAccess.ExactNumbers(shading->FindValueByKeyName("Domain"), 4)) {
    std::copy(domain->begin(), domain->end(), FFunctionDomain.begin());
  }
  if (const auto matrix = FAccess.ExactNumbers(shading->FindValueByKeyName("Matrix"), 6)) {
    std::copy(matrix->begin(), matrix->end(), FFunctionMatrix.begin());
  }
  for (double v : FFunctionDomain)
    if (!std::isfinite(v)) return;
  // Two inputs, x and y, unlike the single parameter of a gradient. The function is loaded into
  // the member because SampleFunction runs it later, after set-up has ended.
  if (!FFunction.Load(shading->FindValueByKeyName("Function"), 2, FColour->Components(), FAccess)) return;
  FPatternType = pkFunctionShading;
}

TPDFRGBColor TKexPattern::SampleFunction(double x, double y) const {
  // A pattern of another kind, or one whose set-up failed, gives a default colour.
  if (FPatternType != pkFunctionShading || FColour == nullptr) return {};
  const double point[2] = {x, y};
  // The outputs go into a mutable member to reuse its storage, so this const method still changes
  // the pattern, and calls on one pattern must not overlap.
  FFunction.Run(point, FSampleOutputs);
  return FColour->Convert(FSampleOutputs);
}

}  // namespace quarvel::render
