// TPDFShadingColour: shading components to colours.
#include "render/shading_colour.h"

#include <algorithm>
#include <cmath>

#include "base/limits.h"

namespace quarvel::render {

using namespace quarvel::pdf;

namespace {

// Load resolves a colour space and records its family, its component count and, for Separation,
// DeviceN, Indexed and Lab, a helper object. Convert then switches on that family and uses the
// same helper, so Load has to succeed first; with no family set, Convert returns a default colour.
double Unit(double value) { return ClampNumber(value, 0.0, 1.0, 0.0); }

TPDFRGBColor FromColorRef(TColorRef color) {
  return {RedOf(color) / 255.0, GreenOf(color) / 255.0, BlueOf(color) / 255.0};
}

}  // namespace

bool TPDFShadingColour::Load(TPDFObject* space) {
  space = FAccess.Resolve(space);
  const TPDFColorSpaceInfo info = DescribeColorSpace(space, FAccess);
  auto* array = PDFCast<TPDFArray>(space);
  switch (info.Family) {
    case cfSeparation:
      if (array == nullptr) return false;
      FSeparation = std::make_unique<TPDFSeparationColorSpace>(FManager, FAccess);
      FSeparation->LoadFromArray(array);
      FFamily = cfSeparation;
      FComponents = 1;
      return true;
    case cfDeviceN:
      if (array == nullptr) return false;
      FDeviceN = std::make_unique<TPDFDeviceNColorSpace>(FManager, FAccess);
      FDeviceN->LoadFromArray(array);
      FFamily = cfDeviceN;
      FComponents = FDeviceN->GetComponentCount();
      // The count comes from the array, so it is bounded here. Family and count are already set
      // when this gives false, so callers must go by the result.
      return FComponents > 0 && FComponents <= limits::kMaxDeviceNColorants;
    case cfIndexed:
      if (array == nullptr) return false;
      FIndexed = std::make_unique<TPDFIndexedColorSpace>(FAccess);
      if (!FIndexed->LoadFromArray(array)) return false;
      FFamily = cfIndexed;
      FComponents = 1;
      return true;
    case cfLab:
      if (array == nullptr) return false;
      FLab = std::make_unique<TPDFLabColorSpace>(FAccess);
      FLab->LoadFromArray(array);
      FFamily = cfLab;
      FComponents = 3;
      return true;
    default:
      break;
  }
  if (info.DeviceFamily == cfDeviceGray || info.DeviceFamily == cfDeviceRGB || info.DeviceFamily == cfDeviceCMYK) {
    // Storing the device family rather than info.Family lets Convert treat an ICC-based space with
    // three components as plain RGB.
    FFamily = info.DeviceFamily;
    FComponents = FFamily == cfDeviceGray ? 1 : FFamily == cfDeviceRGB ? 3 : 4;
    return true;
  }
  return false;
}

TPDFRGBColor TPDFShadingColour::Convert(std::span<const double> values) {
  // Short input is padded and surplus ignored: a lone 0.5 in an RGB space gives (0.5, 0, 0).
  const auto at = [&](size_t i) { return i < values.size() ? values[i] : 0.0; };
  switch (FFamily) {
    case cfDeviceGray:
      return {Unit(at(0)), Unit(at(0)), Unit(at(0))};
    case cfDeviceRGB:
      return {Unit(at(0)), Unit(at(1)), Unit(at(2))};
    case cfDeviceCMYK: {
      const TPDFRGBColor rgb = FManager->CMYK2RGB({at(0), at(1), at(2), at(3)});
      return {Unit(rgb.Red), Unit(rgb.Green), Unit(rgb.Blue)};
    }
    case cfSeparation:
      return FromColorRef(FSeparation->GetColor(at(0)));
    case cfDeviceN: {
      // The helper receives exactly FComponents values, whatever the caller passed.
      std::vector<double> padded(static_cast<size_t>(FComponents), 0.0);
      for (size_t i = 0; i < padded.size(); ++i) padded[i] = at(i);
      return FromColorRef(FDeviceN->GetColor(padded));
    }
    case cfIndexed: {
      // Rounds to the nearest entry, then clamps: 2.6 gives 3 and 300 gives 255. NaN and
      // infinities become 0 first, since converting NaN to an integer is undefined.
      const double index = std::isfinite(at(0)) ? std::clamp(std::nearbyint(at(0)), 0.0, 255.0) : 0.0;
      return FromColorRef(FIndexed->GetColor(static_cast<int32_t>(index), *FManager));
    }
    case cfLab:
      return FromColorRef(FLab->GetColor({at(0), at(1), at(2)}, *FManager));
    default:
      return {};
  }
}

}  // namespace quarvel::render
