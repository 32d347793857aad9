// The colour manager: CMYK, Lab and RGB values to colour references.
//
// Each renderer owns one TPDFSimpleColorManager; colour-space objects, image
// decoders and patterns borrow it. Its white point and Lab range are shared
// state: a Lab colour space sets them before every conversion, and a
// Separation or DeviceN space with a Lab alternate converts with whatever
// they are at that moment.
#pragma once

#include "render/colour_types.h"

namespace quarvel::render {

struct TPDFLabRange {
  double aMin = -128;
  double aMax = 127;
  double bMin = -128;
  double bMax = 127;
};

class TPDFColorManager {
 public:
  virtual ~TPDFColorManager() = default;

  // Results are not limited to 0-1 here; RGB2Color limits them.
  virtual TPDFRGBColor CMYK2RGB(const TPDFCMYKColor& cmyk) const = 0;
  // Each component limited to 0-1 (not a number counts as 1), times 255,
  // rounded halves to even.
  virtual TColorRef RGB2Color(const TPDFRGBColor& rgb) const = 0;
  // Results limited to 0-1.
  virtual TPDFRGBColor Lab2RGB(const TPDFLabColor& lab) const = 0;

  // On: the polynomial CMYK model of a typical press; off: the naive
  // complement, where (0, 0, 0, 1) is pure black.
  bool FFixedGamma = true;

 protected:
  TPDFColorManager() = default;
};

class TPDFSimpleColorManager final : public TPDFColorManager {
 public:
  static constexpr TPDFXYZColor kDefaultWhitePoint{0.9505, 1.0, 1.089};

  TPDFRGBColor CMYK2RGB(const TPDFCMYKColor& cmyk) const override;
  TColorRef RGB2Color(const TPDFRGBColor& rgb) const override;
  TPDFRGBColor Lab2RGB(const TPDFLabColor& lab) const override;

  // Accepted when X > 0, Y = 1 and Z > 0 (true); otherwise the default
  // white point is restored (false).
  bool SetWhitePoint(double x, double y, double z);
  void SetLabRange(double aMin, double aMax, double bMin, double bMax);

  const TPDFXYZColor& GetWhitePoint() const { return FWhitePoint; }
  const TPDFLabRange& GetLabRange() const { return FLabRange; }

 private:
  TPDFXYZColor FWhitePoint = kDefaultWhitePoint;
  TPDFLabRange FLabRange;
};

}  // namespace quarvel::render
