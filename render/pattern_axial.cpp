// TKexPattern: axial shadings, sampled into a list of colours.
#include <algorithm>
#include <cmath>
#include <memory>

#include "base/limits.h"
#include "render/colour_devicen.h"
#include "render/colour_separation.h"
#include "render/colour_space.h"
#include "render/function.h"
#include "render/pattern.h"

namespace quarvel::render {

using namespace quarvel::pdf;

namespace {

// Turns a type 2 shading into evenly spaced RGB samples for a gradient. SetUpAxial first has
// ReadShadingSpace work out the component count, then takes the coordinates and the optional
// entries, and has FunctionFits check the function against that count before sampling it. Each
// sample is converted by the DeviceN, Separation or device-family branch. FPatternType is set
// after the last sample, so an early return leaves it as it was.
double Unit(double value) { return ClampNumber(value, 0.0, 1.0, 0.0); }

// Brings 8-bit channels to the 0 to 1 range of the samples: 51 becomes 0.2.
TPDFRGBColor FromColorRef(TColorRef color) {
  return {RedOf(color) / 255.0, GreenOf(color) / 255.0, BlueOf(color) / 255.0};
}

// The colour space of a shading as far as gradients support it.
struct TShadingSpace {
  int Components = 0;  // 0: not supported
  TPDFColorFamily Family = cfUnknown;  // grey, RGB or CMYK for the other spaces
  std::unique_ptr<TPDFSeparationColorSpace> Separation;
  std::unique_ptr<TPDFDeviceNColorSpace> DeviceN;
};

// Fills one of DeviceN, Separation or Family, which SetUpAxial tests in that order. A space
// described by none of the three device families keeps Components at 0, and the caller then gives
// up.
TShadingSpace ReadShadingSpace(TPDFObject* space, TPDFColorManager* manager, const TPDFObjectAccess& access) {
  TShadingSpace result;
  space = access.Resolve(space);
  auto* array = PDFCast<TPDFArray>(space);
  // A space is either a plain name or an array that begins with its name.
  const TBytes family = access.Name(array != nullptr ? array->GetItem(0) : space);
  if (array != nullptr && family == "DeviceN") {
    result.DeviceN = std::make_unique<TPDFDeviceNColorSpace>(manager, access);
    result.DeviceN->LoadFromArray(array);
    result.Components = result.DeviceN->GetComponentCount();
    return result;
  }
  if (array != nullptr && family == "Separation") {
    result.Separation = std::make_unique<TPDFSeparationColorSpace>(manager, access);
    result.Separation->LoadFromArray(array);
    result.Components = 1;
    return result;
  }
  // Device, CIE-based and ICC-based spaces paint in their device family
  // (an ICC profile by its Alternate, else by N).
  const TPDFColorSpaceInfo info = DescribeColorSpace(space, access);
  if (info.DeviceFamily == cfDeviceGray || info.DeviceFamily == cfDeviceRGB || info.DeviceFamily == cfDeviceCMYK) {
    result.Family = info.DeviceFamily;
    result.Components = info.DeviceFamily == cfDeviceGray ? 1 : info.DeviceFamily == cfDeviceRGB ? 3 : 4;
  }
  return result;
}

// A function that reports 0 outputs is run once at 0 to count what it really returns; any other
// reported count has to match exactly.
bool FunctionFits(TPDFFunction& function, int components) {
  if (function.GetInputValueCount() != 1) return false;
  if (function.GetOutputValueCount() == components) return true;
  if (function.GetOutputValueCount() != 0) return false;
  std::vector<double> outputs;
  const double zero[1] = {0.0};
  function.RunFunction(zero, outputs);
  return outputs.size() == static_cast<size_t>(components);
}

}  // namespace

void TKexPattern::SetUpAxial(TPDFDictionary* shading) {
  if (shading == nullptr || FAccess.Integer(shading->FindValueByKeyName("ShadingType"), 0) != 2) return;
  TShadingSpace space = ReadShadingSpace(shading->FindValueByKeyName("ColorSpace"), FColorManager, FAccess);
  if (space.Components <= 0) return;

  const auto coords = FAccess.ExactNumbers(shading->FindValueByKeyName("Coords"), 4);
  if (!coords) return;
  std::copy(coords->begin(), coords->end(), FCoords.begin());
  // A missing or malformed Domain leaves FDomain at the value it already has.
  if (const auto domain = FAccess.ExactNumbers(shading->FindValueByKeyName("Domain"), 2)) {
    FDomain = {(*domain)[0], (*domain)[1]};
  }
  if (const auto* extend = PDFCast<TPDFArray>(FAccess.Entry(shading, "Extend")); extend && extend->GetCount() == 2) {
    const auto* first = PDFCast<TPDFBoolean>(FAccess.Resolve(extend->GetItem(0)));
    const auto* second = PDFCast<TPDFBoolean>(FAccess.Resolve(extend->GetItem(1)));
    // Taken as a pair: if either element is not a boolean, neither is used.
    if (first != nullptr && second != nullptr) FExtend = {first->AsBoolean(), second->AsBoolean()};
  }

  // One function for all components; an array of functions is not taken.
  std::unique_ptr<TPDFFunction> function = TPDFFunction::FunctionFactory(shading->FindValueByKeyName("Function"), FAccess);
  if (function == nullptr || !FunctionFits(*function, space.Components)) return;

  // At least the two ends, and no more samples than a gradient can use.
  const int steps = std::clamp(function->GetSteps(), 2, limits::kMaxShadingSamples);
  FRGBList.reserve(static_cast<size_t>(steps));
  std::vector<double> outputs;
  for (int i = 0; i < steps; ++i) {
    const double t[1] = {static_cast<double>(i) / (steps - 1)};
    function->RunFunction(t, outputs);
    // Makes the length exactly Components, so that the fixed indices below exist, up to outputs[3]
    // for CMYK.
    outputs.resize(static_cast<size_t>(space.Components), 0.0);
    TPDFRGBColor rgb;
    if (space.DeviceN != nullptr) {
      rgb = FromColorRef(space.DeviceN->GetColor(outputs));
    } else if (space.Separation != nullptr) {
      rgb = FromColorRef(space.Separation->GetColor(outputs[0]));
    } else if (space.Family == cfDeviceGray) {
      rgb = {Unit(outputs[0]), Unit(outputs[0]), Unit(outputs[0])};
    } else if (space.Family == cfDeviceRGB) {
      rgb = {Unit(outputs[0]), Unit(outputs[1]), Unit(outputs[2])};
    } else {
      rgb = FColorManager->CMYK2RGB({outputs[0], outputs[1], outputs[2], outputs[3]});
      // The limits apply to the converted colour, not to the four components passed in.
      rgb = {Unit(rgb.Red), Unit(rgb.Green), Unit(rgb.Blue)};
    }
    FRGBList.push_back(rgb);
  }
  FPatternType = pkAxialGradient;
}

}  // namespace quarvel::render
