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

PatternPtr MakeLinear(const LinearGradientBrush& b) {
  if (b.stops.empty() || !IsFinite(b.start) || !IsFinite(b.end)) return nullptr;
  if (b.start.x == b.end.x && b.start.y == b.end.y) return nullptr;
  std::optional<Matrix> matrix = PatternMatrix(b.transform);
  if (!matrix) return nullptr;
  std::vector<GradientStop> stops = b.stops;
  for (GradientStop& s : stops) {
    if (!std::isfinite(s.offset)) return nullptr;
    s.offset = std::clamp(s.offset, 0.0, 1.0);
  }
  std::stable_sort(stops.begin(), stops.end(),
                   [](const GradientStop& x, const GradientStop& y) { return x.offset < y.offset; });
  PatternPtr p(cairo_pattern_create_linear(ClampCoordinate(b.start.x), ClampCoordinate(b.start.y),
                                           ClampCoordinate(b.end.x), ClampCoordinate(b.end.y)));
  for (const GradientStop& s : stops) AddStop(p.get(), s.offset, s.color);
  cairo_pattern_set_extend(p.get(), b.extend == GradientExtend::kPad ? CAIRO_EXTEND_PAD
                                                                     : CAIRO_EXTEND_REPEAT);
  const cairo_matrix_t m = ToCairo(*matrix);
  cairo_pattern_set_matrix(p.get(), &m);
  return p;
}

// A dash pattern the rasteriser accepts: every length finite and not
// negative, and at least one above zero.
bool DashUsable(const std::vector<double>& dash) {
  bool any_positive = false;
  for (double d : dash) {
    if (!std::isfinite(d) || d < 0) return false;
    any_positive = any_positive || d > 0;
  }
  return any_positive;
}

}  // namespace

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

bool SetPen(cairo_t* cr, const Pen& pen, bool* dash_ignored) {
  *dash_ignored = false;
  if (!std::isfinite(pen.width) || pen.width < 0) return false;
  const double width = std::min(pen.width == 0 ? 1.0 : pen.width, limits::kMaxDeviceCoordinate);
  cairo_set_line_width(cr, width);
  static constexpr cairo_line_join_t kJoins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND,
                                                 CAIRO_LINE_JOIN_BEVEL};
  static constexpr cairo_line_cap_t kCaps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND,
                                               CAIRO_LINE_CAP_SQUARE};
  cairo_set_line_join(cr, kJoins[static_cast<int>(pen.join) % 3]);
  cairo_set_line_cap(cr, kCaps[static_cast<int>(pen.cap) % 3]);
  const double miter = std::isfinite(pen.miter_limit) ? pen.miter_limit : 10.0;
  cairo_set_miter_limit(cr, std::clamp(miter, kMinMiterLimit, kMaxMiterLimit));

  cairo_set_dash(cr, nullptr, 0, 0);
  if (!pen.dash.empty()) {
    if (!DashUsable(pen.dash)) {
      *dash_ignored = true;
    } else {
      std::vector<double> lengths(pen.dash.size());
      double period = 0;
      for (size_t i = 0; i < lengths.size(); ++i) {
        lengths[i] = std::min(pen.dash[i] * width, limits::kMaxDeviceCoordinate);
        period += lengths[i];
      }
      // An odd count repeats the pattern with on and off swapped.
      if (lengths.size() % 2 == 1) period *= 2;
      if (!DashUsable(lengths) || !std::isfinite(period)) {
        *dash_ignored = true;
      } else {
        double offset = pen.dash_offset * width;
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

PatternPtr MakePattern(const Brush& brush) {
  if (const auto* solid = std::get_if<SolidBrush>(&brush)) return MakeSolid(*solid);
  if (const auto* linear = std::get_if<LinearGradientBrush>(&brush)) return MakeLinear(*linear);
  return nullptr;
}

}  // namespace quarvel::draw::internal

