// How a path is stroked.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/draw/color.h"

namespace quarvel::draw {

enum class LineJoin : uint8_t { kMiter, kRound, kBevel };
enum class LineCap : uint8_t { kFlat, kRound, kSquare };

struct Pen {
  Argb color = kBlack;
  // In pixels; 0 draws the thinnest visible line (one pixel). A negative or
  // non-finite width makes the stroke be skipped.
  double width = 1;
  // On and off lengths in multiples of the width, starting with on; empty
  // for a solid line. A pattern with a negative or non-finite length, or
  // with no length above zero, is ignored and the line drawn solid.
  std::vector<double> dash;
  // Where in the pattern the line starts, in multiples of the width.
  double dash_offset = 0;
  LineJoin join = LineJoin::kMiter;
  // One cap for both line ends and for every dash end.
  LineCap cap = LineCap::kFlat;
  // Longest miter as a multiple of the width; beyond it the join is
  // bevelled.
  double miter_limit = 10;
};

}  // namespace quarvel::draw
