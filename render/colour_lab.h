// The Lab colour space: CIE L*a*b* colours through the colour manager.
#pragma once

#include "pdf/syntax/syntax.h"
#include "render/colour_manager.h"
#include "render/object_access.h"

namespace quarvel::render {

class TPDFLabColorSpace {
 public:
  explicit TPDFLabColorSpace(TPDFObjectAccess access = {}) : FAccess(std::move(access)) {}

  // [/Lab dict]: false unless the array has two elements and the second is
  // a dictionary. WhitePoint and Range are taken when they have exactly
  // three and four numbers.
  bool LoadFromArray(pdf::TPDFArray* array);

  // A simple manager's white point goes back to its default (whatever the
  // space's WhitePoint says) and its Lab range becomes this space's range.
  TColorRef GetColor(const TPDFLabColor& lab, TPDFColorManager& manager) const;

  // An image sample (0..maximum) mapped onto the a* and b* ranges.
  double ScaleA(double sample, double maximum) const;
  double ScaleB(double sample, double maximum) const;

  const TPDFXYZColor& GetWhitePoint() const { return FWhitePoint; }
  const TPDFLabRange& GetLabRange() const { return FLabRange; }

 private:
  TPDFObjectAccess FAccess;
  TPDFXYZColor FWhitePoint = TPDFSimpleColorManager::kDefaultWhitePoint;
  TPDFLabRange FLabRange{-100, 100, -100, 100};
};

}  // namespace quarvel::render
