// TPDFContentRun: colour spaces and colours.
#include <algorithm>
#include <cmath>
#include <variant>
#include <vector>

#include "base/limits.h"
#include "render/interp.h"

namespace quarvel::render {

using namespace quarvel::pdf;

namespace {

// Turns colour operands into the fill or stroke colour held in FState. Setting a space stores its
// handle there, and ApplyColor reads that handle to decide how the operands are popped and
// converted. ComputeColor converts the plain spaces, and SetPatternColor calls it again for the
// base space of an uncoloured pattern. The result waits in FState until a paint sends it to the
// surface.
double Unit(double value) { return ClampNumber(value, 0.0, 1.0, 0.0); }

}  // namespace

void TPDFContentRun::SetColorSpace(bool stroke) {
  (stroke ? FState.StrokeColorSpace : FState.FillColorSpace) = FCore.ResolveColorSpace(FResources, PopString());
}

void TPDFContentRun::SetDeviceColor(bool stroke, TPDFColorFamily family) {
  (stroke ? FState.StrokeColorSpace : FState.FillColorSpace) = TPDFColorSpaceHandle{.Family = family};
  // The space must be stored before this call, because ApplyColor takes it from FState.
  ApplyColor(stroke, {});
}

void TPDFContentRun::SetColorN(bool stroke) {
  const TPDFColorSpaceHandle& space = stroke ? FState.StrokeColorSpace : FState.FillColorSpace;
  // A pattern space takes the pattern's name as its operand.
  TBytes patternName;
  // The name is the last operand, so it comes off before the components that ComputeColor pops for
  // an uncoloured pattern.
  if (space.Family == cfPattern) patternName = ContentName(PopString());
  ApplyColor(stroke, patternName);
}

void TPDFContentRun::ApplyColor(bool stroke, TBytesView patternName) {
  // The colour and its component operands stay as they are here, although the caller may already
  // have stored a new space.
  if (FState.Knockout || FD1) return;
  FSurface.SetBlendMode(FState.BlendMode);
  const TPDFColorSpaceHandle space = stroke ? FState.StrokeColorSpace : FState.FillColorSpace;
  if (space.Family == cfPattern) {
    SetPatternColor(stroke, space, patternName);
    return;
  }
  TColorRef color = kColorBlack;
  if (!ComputeColor(space, stroke, color)) return;
  if (stroke) {
    FState.StrokeColor = color;
    // SendStrokeState sends pattern and colour together, so a pattern left here would still go out
    // with the new plain colour.
    FState.StrokePattern = nullptr;
  } else {
    FState.FillColor = color;
    FState.FillPattern = nullptr;
  }
}

// Pops the components last first. For a space it cannot convert it returns false and pops nothing,
// and ApplyColor then keeps the old colour.
bool TPDFContentRun::ComputeColor(const TPDFColorSpaceHandle& space, bool stroke, TColorRef& color) {
  TPDFSimpleColorManager& manager = FCore.ColorManager();
  if (space.Family == cfDeviceRGB) {
    const double b = PopNumber(), g = PopNumber(), r = PopNumber();
    color = manager.RGB2Color({r, g, b});
  } else if (space.Family == cfDeviceCMYK) {
    const double k = PopNumber(), y = PopNumber(), m = PopNumber(), c = PopNumber();
    color = manager.RGB2Color(manager.CMYK2RGB({c, m, y, k}));
    if (!stroke) FState.FillColorCMYK = {c, m, y, k};
  } else if (space.Family == cfDeviceGray) {
    // Grey goes straight to the channels, without colour management.
    const auto level = static_cast<uint8_t>(std::nearbyint(Unit(PopNumber()) * 255.0));
    // An operand of 0.5 gives 127.5, which the default rounding mode takes to the even 128 for the
    // three channels.
    color = MakeColorRef(level, level, level);
  } else if (auto* separation = space.As<TPDFSeparationColorSpace>()) {
    color = separation->GetColor(PopNumber());
  } else if (auto* deviceN = space.As<TPDFDeviceNColorSpace>()) {
    const int count = std::clamp(deviceN->GetComponentCount(), 0, limits::kMaxDeviceNColorants);
    std::vector<double> values(static_cast<size_t>(count));
    for (int i = count - 1; i >= 0; --i) values[static_cast<size_t>(i)] = PopNumber();
    color = deviceN->GetColor(values);
  } else if (auto* indexed = space.As<TPDFIndexedColorSpace>()) {
    const double index = std::trunc(PopNumber());
    // The clamp precedes the cast because converting a double outside the int32_t range is
    // undefined. An operand of 2.9 is cut to index 2.
    color = indexed->GetColor(static_cast<int32_t>(std::clamp(index, -2147483648.0, 2147483647.0)), manager);
  } else if (auto* lab = space.As<TPDFLabColorSpace>()) {
    const double b = PopNumber(), a = PopNumber(), l = PopNumber();
    color = lab->GetColor({l, a, b}, manager);
  } else {
    return false;
  }
  return true;
}

void TPDFContentRun::SetPatternColor(bool stroke, const TPDFColorSpaceHandle& space, TBytesView name) {
  TKexPattern* pattern = name.empty() ? nullptr : FCore.LookupPattern(FResources, name, FSurface);
  TKexPattern*& slot = stroke ? FState.StrokePattern : FState.FillPattern;
  slot = pattern;
  (stroke ? FState.StrokePatternBase : FState.FillPatternBase) = FBaseMatrix;
  TColorRef& color = stroke ? FState.StrokeColor : FState.FillColor;
  if (pattern == nullptr) {
    color = kColorWhite;
    return;
  }
  // An uncoloured pattern is painted in the colour its operands give in
  // the base space; the colour becomes the state's colour.
  if (pattern->GetPaintType() == 2 && space.Base != nullptr) ComputeColor(*space.Base, stroke, color);
}

}  // namespace quarvel::render
