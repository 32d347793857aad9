// Points, rectangles and affine matrices in device pixels.
#pragma once

#include <optional>

namespace quarvel::draw {

struct Point {
  double x = 0;
  double y = 0;
};

// Left, top, width, height; y grows downwards as in the bitmap.
struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// [a b c d e f] applied to row vectors: (x, y) maps to
// (a*x + c*y + e, b*x + d*y + f).
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  Point Map(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  // True when every entry is finite and the determinant is neither zero
  // nor so small that the inverse would overflow.
  bool IsInvertible() const;
  // The inverse, or nothing when the matrix is not invertible.
  std::optional<Matrix> Inverse() const;
  bool IsFinite() const;

  static Matrix Scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Matrix Translate(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }

  friend bool operator==(const Matrix&, const Matrix&) = default;
};

// first applied first, then second.
Matrix Multiply(const Matrix& first, const Matrix& second);

bool IsFinite(Point p);

}  // namespace quarvel::draw
