/*
 * Translates the module's own paths, pens and brushes into cairo calls and patterns. Input is
 * checked and clamped before it reaches cairo, since a cairo object that meets an error stays in
 * that error state and ignores later drawing. Brushes that cannot be used come back as a null
 * PatternPtr, and an unusable pen as false, so callers decide what to do without inspecting cairo.
 * SetPath and SetPen prepare a context and leave the actual fill, stroke or clip to the caller.
 */
#include "platform/draw/replay.h"

#include <algorithm>
#include <cmath>

#include "base/limits.h"
#include "platform/draw/cairo_util.h"

namespace quarvel::draw::internal {

namespace {

// Limits of the miter length as a multiple of the width: below 1 every
// join is bevelled anyway, and far above what files use a near-parallel
// join would reach past the coordinate range.
constexpr double kMinMiterLimit = 1.0;
constexpr double kMaxMiterLimit = 1000.0;

void AddStop(cairo_pattern_t* pattern, double offset, Argb c) {
  cairo_pattern_add_color_stop_rgba(pattern, offset, RedOf(c) / 255.0, GreenOf(c) / 255.0,
                                    BlueOf(c) / 255.0, AlphaOf(c) / 255.0);
}

PatternPtr MakeSolid(const SolidBrush& b) {
  const Argb c = b.color;
  return PatternPtr(cairo_pattern_create_rgba(RedOf(c) / 255.0, GreenOf(c) / 255.0,
                                              BlueOf(c) / 255.0, AlphaOf(c) / 255.0));
}

cairo_extend_t Extend(GradientExtend extend) {
  switch (extend) {
    case GradientExtend::kRepeat: return CAIRO_EXTEND_REPEAT;
    case GradientExtend::kPad: return CAIRO_EXTEND_PAD;
    case GradientExtend::kNone: return CAIRO_EXTEND_NONE;
  }
  // Reached just for a value outside the enumeration, which is then treated as padding.
  return CAIRO_EXTEND_PAD;
}

// Sorted stops with offsets in 0..1; false when one is not a number.
bool SortedStops(std::vector<GradientStop>& stops) {
  // Works on the caller's vector in place. Offsets are clamped before sorting, so stops outside
  // the range gather at 0 or 1.
  for (GradientStop& s : stops) {
    if (!std::isfinite(s.offset)) return false;
    s.offset = std::clamp(s.offset, 0.0, 1.0);
  }
  // Stability matters when offsets are equal: two stops at 0.5 form a sharp colour edge, and
  // swapping them would reverse its sides.
  std::stable_sort(stops.begin(), stops.end(),
                   [](const GradientStop& x, const GradientStop& y) { return x.offset < y.offset; });
  return true;
}

// Gives the gradient its stops, extend and matrix; false when they are
// unusable.
bool FinishGradient(cairo_pattern_t* p, std::vector<GradientStop> stops, GradientExtend extend,
                    const Matrix& transform) {
  // A cairo pattern matrix leads from user space to pattern space, the opposite direction to the
  // brush's transform, so a transform that yields no such matrix makes the gradient unusable.
  std::optional<Matrix> matrix = PatternMatrix(transform);
  // The stops were taken by value, so clamping and sorting them leaves the brush untouched.
  if (!matrix || stops.empty() || !SortedStops(stops)) return false;
  for (const GradientStop& s : stops) AddStop(p, s.offset, s.color);
  cairo_pattern_set_extend(p, Extend(extend));
  const cairo_matrix_t m = ToCairo(*matrix);
  cairo_pattern_set_matrix(p, &m);
  return true;
}

PatternPtr MakeLinear(const LinearGradientBrush& b) {
  if (b.stops.empty() || !IsFinite(b.start) || !IsFinite(b.end)) return nullptr;
  // Without a distance between the two points the gradient has no direction.
  if (b.start.x == b.end.x && b.start.y == b.end.y) return nullptr;
  PatternPtr p(cairo_pattern_create_linear(ClampCoordinate(b.start.x), ClampCoordinate(b.start.y),
                                           ClampCoordinate(b.end.x), ClampCoordinate(b.end.y)));
  if (!FinishGradient(p.get(), b.stops, b.extend, b.transform)) return nullptr;
  return p;
}

PatternPtr MakeRadial(const RadialGradientBrush& b) {
  if (b.stops.empty() || !IsFinite(b.start) || !IsFinite(b.end)) return nullptr;
  // Radii are checked apart from the centres because a negative one is finite yet has no meaning
  // as a circle.
  if (!std::isfinite(b.start_radius) || !std::isfinite(b.end_radius) || b.start_radius < 0 || b.end_radius < 0)
    return nullptr;
  // Two equal circles bound no gradient.
  if (b.start.x == b.end.x && b.start.y == b.end.y && b.start_radius == b.end_radius) return nullptr;
  PatternPtr p(cairo_pattern_create_radial(
      ClampCoordinate(b.start.x), ClampCoordinate(b.start.y), std::min(b.start_radius, limits::kMaxDeviceCoordinate),
      ClampCoordinate(b.end.x), ClampCoordinate(b.end.y), std::min(b.end_radius, limits::kMaxDeviceCoordinate)));
  if (!FinishGradient(p.get(), b.stops, b.extend, b.transform)) return nullptr;
  return p;
}

void SetCornerColor(cairo_pattern_t* p, unsigned corner, Argb c) {
  cairo_mesh_pattern_set_corner_color_rgba(p, corner, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0,
                                           AlphaOf(c) / 255.0);
}

bool PatchFinite(const MeshPatch& patch) {
  // A triangle uses just its first three points, so bad values in the rest do not disqualify it.
  const size_t count = patch.triangle ? 3 : patch.points.size();
  for (size_t i = 0; i < count; ++i)
    if (!IsFinite(patch.points[i])) return false;
  return true;
}

// Adds one patch. The rasteriser's corners 0 to 3 are p(0,0), p(0,3),
// p(3,3), p(3,0), its sides run between them in that order, and its inner
// control point k is the one next to corner k. A triangle is a patch whose
// fourth side has no length.
void AddPatch(cairo_pattern_t* p, const MeshPatch& patch, const std::array<Argb, 4>& colors) {
  // Control points are stored row by row, four to a row: pt(2, 1) is points[9].
  const auto pt = [&](int i, int j) {
    const Point q = patch.points[size_t(4 * i + j)];
    return Point{ClampCoordinate(q.x), ClampCoordinate(q.y)};
  };
  // Sides, corner colours and control points are accepted just between begin and end; outside them
  // cairo puts the pattern into an error state.
  cairo_mesh_pattern_begin_patch(p);
  if (patch.triangle) {
    const auto v = [&](int k) { return Point{ClampCoordinate(patch.points[size_t(k)].x), ClampCoordinate(patch.points[size_t(k)].y)}; };
    cairo_mesh_pattern_move_to(p, v(0).x, v(0).y);
    cairo_mesh_pattern_line_to(p, v(1).x, v(1).y);
    cairo_mesh_pattern_line_to(p, v(2).x, v(2).y);
    cairo_mesh_pattern_line_to(p, v(0).x, v(0).y);
    SetCornerColor(p, 0, colors[0]);
    SetCornerColor(p, 1, colors[1]);
    SetCornerColor(p, 2, colors[2]);
    // The last line ended on v(0), so corner 3 lies on corner 0 and must share its colour; a
    // different one would smear across the triangle. The fourth entry of colors is not used here.
    SetCornerColor(p, 3, colors[0]);
  } else {
    const auto curve = [&](Point a, Point b, Point c) { cairo_mesh_pattern_curve_to(p, a.x, a.y, b.x, b.y, c.x, c.y); };
    cairo_mesh_pattern_move_to(p, pt(0, 0).x, pt(0, 0).y);
    curve(pt(0, 1), pt(0, 2), pt(0, 3));
    curve(pt(1, 3), pt(2, 3), pt(3, 3));
    curve(pt(3, 2), pt(3, 1), pt(3, 0));
    curve(pt(2, 0), pt(1, 0), pt(0, 0));
    // The order follows the corners, not the storage, which is why pt(2, 2) comes before pt(2, 1).
    const Point inner[4] = {pt(1, 1), pt(1, 2), pt(2, 2), pt(2, 1)};
    for (unsigned k = 0; k < 4; ++k) cairo_mesh_pattern_set_control_point(p, k, inner[k].x, inner[k].y);
    for (unsigned k = 0; k < 4; ++k) SetCornerColor(p, k, colors[k]);
  }
  cairo_mesh_pattern_end_patch(p);
}

}  // namespace

// Serves two uses. With values_as_grey the patch values become opaque grey levels, to be read back
// and looked up per pixel after interpolation; otherwise the patch colours are drawn directly.
// Both share the matrix and geometry, so a mesh lands on the same pixels either way.
PatternPtr MakeMesh(const MeshBrush& b, bool values_as_grey) {
  if (b.mesh == nullptr) return nullptr;
  std::optional<Matrix> matrix = PatternMatrix(b.transform);
  if (!matrix) return nullptr;
  PatternPtr p(cairo_pattern_create_mesh());
  for (const MeshPatch& patch : b.mesh->patches) {
    // A patch with a non-finite point is left out and the rest of the mesh is still built.
    if (!PatchFinite(patch)) continue;
    if (values_as_grey) {
      std::array<Argb, 4> grey{};
      for (size_t k = 0; k < 4; ++k) {
        // A value that is not finite counts as 0, and others are limited to 0 to 1 so that the
        // level fits a byte: 0.25 gives 63.75, rounded to 64.
        const float v = std::isfinite(patch.values[k]) ? std::clamp(patch.values[k], 0.0f, 1.0f) : 0.0f;
        const uint8_t level = uint8_t(std::lround(v * 255));
        grey[k] = MakeArgb(255, level, level, level);
      }
      AddPatch(p.get(), patch, grey);
    } else {
      AddPatch(p.get(), patch, patch.colors);
    }
  }
  const cairo_matrix_t m = ToCairo(*matrix);
  cairo_pattern_set_matrix(p.get(), &m);
  // Pattern errors persist, so one test at the end covers all the patches and the matrix.
  if (cairo_pattern_status(p.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  return p;
}

namespace {

// A dash pattern the rasteriser accepts: every length finite and not
// negative, and at least one above zero.
bool DashUsable(const std::vector<double>& dash) {
  // An all-zero pattern would never advance along the line, hence the need for one positive
  // length.
  bool any_positive = false;
  for (double d : dash) {
    if (!std::isfinite(d) || d < 0) return false;
    any_positive = any_positive || d > 0;
  }
  return any_positive;
}

}  // namespace

// Replaces whatever path the context held. Each coordinate is clamped, control points included,
// but path.valid() is not consulted; that is left to the caller.
void SetPath(cairo_t* cr, const Path& path) {
  cairo_new_path(cr);
  for (const Path::Segment& s : path.segments()) {
    const double x = ClampCoordinate(s.end.x), y = ClampCoordinate(s.end.y);
    switch (s.verb) {
      case Path::Verb::kMove:
        cairo_move_to(cr, x, y);
        break;
      case Path::Verb::kLine:
        cairo_line_to(cr, x, y);
        break;
      case Path::Verb::kCurve:
        cairo_curve_to(cr, ClampCoordinate(s.control1.x), ClampCoordinate(s.control1.y),
                       ClampCoordinate(s.control2.x), ClampCoordinate(s.control2.y), x, y);
        break;
      case Path::Verb::kClose:
        cairo_close_path(cr);
        break;
    }
  }
}

// On false the context has not been touched, as the width is tested before the first cairo call.
// On true it holds all stroke settings and the pen's colour as its source. An unusable dash does
// not fail the pen; it is reported through dash_ignored and the line stays solid.
bool SetPen(cairo_t* cr, const Pen& pen, bool* dash_ignored) {
  *dash_ignored = false;
  if (!std::isfinite(pen.width) || pen.width < 0) return false;
  const double width = std::min(pen.width == 0 ? 1.0 : pen.width, limits::kMaxDeviceCoordinate);
  cairo_set_line_width(cr, width);
  static constexpr cairo_line_join_t kJoins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND,
                                                 CAIRO_LINE_JOIN_BEVEL};
  static constexpr cairo_line_cap_t kCaps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND,
                                               CAIRO_LINE_CAP_SQUARE};
  // The tables follow the order of the enumerations, so a reordering there must be repeated here.
  // The remainder keeps the index inside the table.
  cairo_set_line_join(cr, kJoins[static_cast<int>(pen.join) % 3]);
  cairo_set_line_cap(cr, kCaps[static_cast<int>(pen.cap) % 3]);
  const double miter = std::isfinite(pen.miter_limit) ? pen.miter_limit : 10.0;
  cairo_set_miter_limit(cr, std::clamp(miter, kMinMiterLimit, kMaxMiterLimit));

  // Clears the dash of an earlier pen first, so solid lines and ignored patterns do not inherit
  // it.
  cairo_set_dash(cr, nullptr, 0, 0);
  if (!pen.dash.empty()) {
    if (!DashUsable(pen.dash)) {
      *dash_ignored = true;
    } else {
      std::vector<double> lengths(pen.dash.size());
      double period = 0;
      for (size_t i = 0; i < lengths.size(); ++i) {
        // Uses the adjusted width, so a pen of width 0 measures its dashes in single pixels.
        // Dashes of 3 and 1 at width 2 become 6 and 2, a period of 8.
        lengths[i] = std::min(pen.dash[i] * width, limits::kMaxDeviceCoordinate);
        period += lengths[i];
      }
      // An odd count repeats the pattern with on and off swapped.
      if (lengths.size() % 2 == 1) period *= 2;
      // Checked again after scaling, because a tiny width can turn positive lengths into zero, and
      // the remainder below needs a period above zero.
      if (!DashUsable(lengths) || !std::isfinite(period)) {
        *dash_ignored = true;
      } else {
        double offset = pen.dash_offset * width;
        // Brings the start into one period, as fmod keeps the sign: with a period of 8, an offset
        // of -3 becomes 5 and 19 becomes 3.
        offset = std::isfinite(offset) ? std::fmod(offset, period) : 0.0;
        if (offset < 0) offset += period;
        cairo_set_dash(cr, lengths.data(), int(lengths.size()), offset);
      }
    }
  }
  const Argb c = pen.color;
  cairo_set_source_rgba(cr, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0,
                        AlphaOf(c) / 255.0);
  return true;
}

// Covers the brushes that a single cairo pattern can express. Null also comes back for textures,
// for meshes that are missing or have a lookup table, and for gradients that fail their checks, so
// a null result does not by itself mean bad input.
PatternPtr MakePattern(const Brush& brush) {
  if (const auto* solid = std::get_if<SolidBrush>(&brush)) return MakeSolid(*solid);
  if (const auto* linear = std::get_if<LinearGradientBrush>(&brush)) return MakeLinear(*linear);
  if (const auto* radial = std::get_if<RadialGradientBrush>(&brush)) return MakeRadial(*radial);
  if (const auto* mesh = std::get_if<MeshBrush>(&brush)) {
    if (mesh->mesh != nullptr && mesh->mesh->lookup.empty()) return MakeMesh(*mesh, false);
  }
  return nullptr;
}

}  // namespace quarvel::draw::internal

