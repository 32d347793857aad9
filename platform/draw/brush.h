// What fills a path: one colour, a linear gradient or a tiled image.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "platform/draw/color.h"
#include "platform/draw/geometry.h"

namespace quarvel::draw {

class Image;

// How image pixels are picked when an image is scaled or turned.
enum class Sampling : uint8_t { kNearest, kSmooth };

struct SolidBrush {
  Argb color = kBlack;
};

struct GradientStop {
  double offset = 0;  // 0 at start, 1 at end
  Argb color = kBlack;
};

// How a gradient continues beyond its two end points.
enum class GradientExtend : uint8_t { kRepeat, kPad };

// Colours along the line from start to end, constant across it; the whole
// brush is then mapped through transform. Stops are sorted by offset when
// used; offsets outside 0..1 are clamped.
struct LinearGradientBrush {
  Point start;
  Point end{1, 0};
  std::vector<GradientStop> stops;
  GradientExtend extend = GradientExtend::kRepeat;
  Matrix transform;
};

// The image tiled over the plane: image pixel (u, v) lands on
// transform.Map(u, v). The image is borrowed and must outlive the brush.
// Copies repeat every period.x and period.y image pixels, leaving the
// space between them unpainted; a period no larger than the image (0 by
// default) repeats the image edge to edge.
struct TextureBrush {
  const Image* image = nullptr;
  Matrix transform;
  Sampling sampling = Sampling::kSmooth;
  Point period{0, 0};
};

using Brush = std::variant<SolidBrush, LinearGradientBrush, TextureBrush>;

}  // namespace quarvel::draw
