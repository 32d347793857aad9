// The simple colour manager's conversions.
#include "render/colour_manager.h"

#include <algorithm>
#include <cmath>

namespace quarvel::render {
namespace {

// Converts CMYK and Lab values to RGB and packs RGB into a colour reference. The conversions work
// in doubles and Channel alone makes integers of them, so what CMYK2RGB leaves outside 0-1 is
// limited only on packing. Lab2RGB reads the white point and range last given to the setters, so
// these must be set before it is called.
int Channel(double value) {
  return static_cast<int>(RoundHalfEven(ClampNumber(value, 0.0, 1.0, 1.0) * 255.0));
}

// The inverse of the CIE f function: t^3 above the knee, linear below.
double LabInverse(double t) {
  // Both pieces meet at the knee: t = 6/29 gives 216/24389, about 0.00886, either way.
  constexpr double kKnee = 6.0 / 29.0;
  return t >= kKnee ? t * t * t : (t - 4.0 / 29.0) * (108.0 / 841.0);
}

// Linear light to the sRGB transfer curve, limited to 0-1.
double Companded(double v) {
  // Negative light takes the linear piece, which keeps pow from a negative base, and is then
  // limited to 0.
  const double result = v > 0.0031308 ? 1.055 * std::pow(v, 1.0 / 2.4) - 0.055 : 12.92 * v;
  return ClampNumber(result, 0.0, 1.0, 0.0);
}

}  // namespace

TPDFRGBColor TPDFSimpleColorManager::CMYK2RGB(const TPDFCMYKColor& cmyk) const {
  const double c = cmyk.Cyan, m = cmyk.Magenta, y = cmyk.Yellow, k = cmyk.Black;
  if (!FFixedGamma) {
    // With c = 0.5 and k = 0.5 the ink sum is 0.5 + 0.5 * 0.5 = 0.75, so red is 0.25.
    return {1 - std::min(1.0, k + (1 - k) * c), 1 - std::min(1.0, k + (1 - k) * m),
            1 - std::min(1.0, k + (1 - k) * y)};
  }
  TPDFRGBColor rgb;
  // The product terms adjust for inks that overlap. Black alone leaves 1 - 0.8627 = 0.1373 of red,
  // so (0, 0, 0, 1) packs as the dark grey 35, 31, 32.
  rgb.Red = 1 - c - 0.8627 * k - 0.0745 * m + 0.2549 * c * m + 0.8627 * c * k + 0.0784 * k * m -
            0.0275 * k * y + 0.0039 * m * y - 0.2588 * c * k * m + 0.0275 * c * k * y +
            0.0275 * c * m * y + 0.0157 * k * m * y - 0.0471 * c * k * m * y;
  rgb.Green = 1 - m - 0.8784 * k - 0.051 * y - 0.3216 * c + 0.2588 * c * k + 0.5138 * c * m +
              0.8784 * k * m + 0.0236 * c * y + 0.0314 * k * y + 0.1608 * m * y - 0.451 * c * k * m +
              0.0117 * c * k * y - 0.1137 * c * m * y - 0.1412 * k * m * y + 0.0784 * c * k * m * y;
  rgb.Blue = 1 - y - 0.8745 * k - 0.451 * m - 0.0627 * c + 0.0784 * c * k + 0.0862 * c * m +
             0.3255 * k * m + 0.5176 * c * y + 0.8745 * k * y + 0.451 * m * y - 0.0941 * c * k * m -
             0.5333 * c * k * y - 0.3176 * c * m * y - 0.3255 * k * m * y + 0.3255 * c * k * m * y;
  return rgb;
}

TColorRef TPDFSimpleColorManager::RGB2Color(const TPDFRGBColor& rgb) const {
  return TColorRef(Channel(rgb.Red)) | (TColorRef(Channel(rgb.Green)) << 8) |
         (TColorRef(Channel(rgb.Blue)) << 16);
}

TPDFRGBColor TPDFSimpleColorManager::Lab2RGB(const TPDFLabColor& lab) const {
  const double l = ClampNumber(lab.L, 0.0, 100.0, 0.0);
  // std::clamp needs lo <= hi, which a file's Range need not give.
  const double a = std::max(FLabRange.aMin, std::min(lab.a, FLabRange.aMax));
  // When the range is reversed the result is bMin; a NaN also ends as bMin, since min passes it on
  // and max then keeps its first argument.
  const double b = std::max(FLabRange.bMin, std::min(lab.b, FLabRange.bMax));

  // L = 100 with a = b = 0 makes fx, fy and fz all 1, so XYZ equals the white point.
  const double fy = (l + 16) / 116;
  const double fx = fy + a / 500;
  const double fz = fy - b / 200;
  const double x = FWhitePoint.X * LabInverse(fx);
  const double y = FWhitePoint.Y * LabInverse(fy);
  const double z = FWhitePoint.Z * LabInverse(fz);

  return {Companded(2.0416 * x - 0.565 * y - 0.3447 * z), Companded(-0.9692 * x + 1.876 * y + 0.0416 * z),
          Companded(0.0134 * x - 0.1184 * y + 1.0152 * z)};
}

bool TPDFSimpleColorManager::SetWhitePoint(double x, double y, double z) {
  // NaN fails these comparisons and so restores the default too.
  if (x > 0 && y == 1 && z > 0) {
    FWhitePoint = {x, y, z};
    return true;
  }
  FWhitePoint = kDefaultWhitePoint;
  return false;
}

void TPDFSimpleColorManager::SetLabRange(double aMin, double aMax, double bMin, double bMax) {
  FLabRange = {aMin, aMax, bMin, bMax};
}

}  // namespace quarvel::render
