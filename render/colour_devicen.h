// The DeviceN colour space: several colorants, painted through the
// alternate space.
#pragma once

#include <string>
#include <unordered_map>

#include "render/colour_tint.h"

namespace quarvel::render {

class TPDFDeviceNColorSpace final : public TPDFTintColorSpace {
 public:
  explicit TPDFDeviceNColorSpace(TPDFColorManager* manager, TPDFObjectAccess access = {})
      : TPDFTintColorSpace(manager, std::move(access)) {}

  // [/DeviceN names alternate tintTransform ...]. False when array is not an
  // array.
  bool LoadFromArray(pdf::TPDFArray* array, pdf::TBytesView resName = {});

  // The colour of one value per colorant (also kept as GetResultColor). A
  // single value is cached by its value to three decimals.
  TColorRef GetColor(std::span<const double> values);

  int GetComponentCount() const { return FComponentCount; }
  // The colorant names as "[" + names joined by "," + "]".
  const pdf::TBytes& GetColorNames() const { return FColorNames; }

 private:
  pdf::TBytes FColorNames;
  int FComponentCount = 0;
  std::unordered_map<std::string, TColorRef> FResultCache;
};

}  // namespace quarvel::render
