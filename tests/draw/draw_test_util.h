// Small helpers for drawing tests: white canvases and pixel counts.
#pragma once

#include <memory>

#include "platform/draw/draw.h"

namespace quarvel::draw::test {

inline constexpr Argb kRed = MakeRgb(255, 0, 0);
inline constexpr Argb kGreen = MakeRgb(0, 255, 0);
inline constexpr Argb kBlue = MakeRgb(0, 0, 255);

inline std::unique_ptr<Bitmap> WhiteBitmap(int width, int height) {
  std::unique_ptr<Bitmap> b = Bitmap::Create(width, height);
  b->Fill(kWhite);
  return b;
}

inline Path RectPath(double x, double y, double w, double h,
                     FillRule rule = FillRule::kNonZero) {
  Path p(rule);
  p.AddRect({x, y, w, h});
  return p;
}

// Pixels of exactly this colour inside [x, x + w) x [y, y + h).
inline int CountColor(const Bitmap& b, Argb color, int x, int y, int w, int h) {
  int n = 0;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) n += b.Pixel(i, j) == color;
  return n;
}

inline int CountColor(const Bitmap& b, Argb color) {
  return CountColor(b, color, 0, 0, b.width(), b.height());
}

}  // namespace quarvel::draw::test
