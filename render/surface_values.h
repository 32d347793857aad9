// Small conversions the surface's files share: alpha and colour channels
// to bytes, and matrices moved to pixel centres.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/draw/geometry.h"
#include "render/colour_types.h"

namespace quarvel::render::surface {

// 0-1 to a byte; not a number counts as opaque.
inline uint8_t AlphaByte(double alpha) {
  if (std::isnan(alpha)) return 255;
  return static_cast<uint8_t>(std::nearbyint(std::clamp(alpha, 0.0, 1.0) * 255.0));
}

// 0-1 to a byte; not a number counts as 0.
inline uint8_t Channel(double value) {
  return static_cast<uint8_t>(std::nearbyint(ClampNumber(value, 0.0, 1.0, 0.0) * 255.0));
}

// The matrix with device pixel centres moved by shift.
inline draw::Matrix Shifted(const draw::Matrix& m, double shift) {
  return {m.a, m.b, m.c, m.d, m.e + shift, m.f + shift};
}

}  // namespace quarvel::render::surface
