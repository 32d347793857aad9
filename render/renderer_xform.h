// TPDFXForm: the 2-D affine matrix of the renderer, six numbers
// [a b c d e f] applied to row vectors, so (x, y) maps to
// (a*x + c*y + e, b*x + d*y + f). A product M x N applies M first.
#pragma once

#include <cmath>

namespace quarvel::render {

struct TPDFXPoint {
  double x = 0;
  double y = 0;
};

struct TPDFXForm {
  double eM11 = 1;
  double eM12 = 0;
  double eM21 = 0;
  double eM22 = 1;
  double eDx = 0;
  double eDy = 0;

  TPDFXPoint Map(double x, double y) const { return {x * eM11 + y * eM21 + eDx, x * eM12 + y * eM22 + eDy}; }
  bool IsFinite() const {
    return std::isfinite(eM11) && std::isfinite(eM12) && std::isfinite(eM21) && std::isfinite(eM22) &&
           std::isfinite(eDx) && std::isfinite(eDy);
  }
  friend bool operator==(const TPDFXForm&, const TPDFXForm&) = default;
};

// first applied first, then second.
inline TPDFXForm MultiplyXForm(const TPDFXForm& first, const TPDFXForm& second) {
  return {first.eM11 * second.eM11 + first.eM12 * second.eM21,
          first.eM11 * second.eM12 + first.eM12 * second.eM22,
          first.eM21 * second.eM11 + first.eM22 * second.eM21,
          first.eM21 * second.eM12 + first.eM22 * second.eM22,
          first.eDx * second.eM11 + first.eDy * second.eM21 + second.eDx,
          first.eDx * second.eM12 + first.eDy * second.eM22 + second.eDy};
}

}  // namespace quarvel::render
