/*
 * Inverts and combines affine matrices; one counts as invertible exactly when Inverse() yields a
 * result.
 */
#include "platform/draw/geometry.h"

#include <cmath>

namespace quarvel::draw {

bool IsFinite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool Matrix::IsFinite() const {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) &&
         std::isfinite(e) && std::isfinite(f);
}

bool Matrix::IsInvertible() const { return Inverse().has_value(); }

std::optional<Matrix> Matrix::Inverse() const {
  if (!IsFinite()) return std::nullopt;
  const double det = a * d - b * c;
  if (det == 0 || !std::isfinite(det)) return std::nullopt;
  Matrix inv{d / det, -b / det, -c / det, a / det, 0, 0};
  // Takes the offset back through the inverted scale: a = 2, e = 10 gives inv.a = 0.5, inv.e = -5.
  inv.e = -(e * inv.a + f * inv.c);
  inv.f = -(e * inv.b + f * inv.d);
  if (!inv.IsFinite()) return std::nullopt;
  return inv;
}

// Order matters: Scale(2, 2) then Translate(10, 0) gives e = 10, the reverse e = 20.
Matrix Multiply(const Matrix& m, const Matrix& n) {
  return {m.a * n.a + m.b * n.c,        m.a * n.b + m.b * n.d,
          m.c * n.a + m.d * n.c,        m.c * n.b + m.d * n.d,
          m.e * n.a + m.f * n.c + n.e,  m.e * n.b + m.f * n.d + n.f};
}

}  // namespace quarvel::draw
