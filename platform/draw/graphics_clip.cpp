// Clip paths of many figures, reduced to the figures near each fill.
#include <cairo.h>

#include <cmath>

#include "platform/draw/cairo_util.h"
#include "platform/draw/graphics.h"
#include "platform/draw/replay.h"

namespace quarvel::draw {

namespace {

// A clip path of at least this many segments is indexed by figure: below
// it, replaying the whole path costs less than choosing figures.
constexpr size_t kIndexedClipSegments = 512;

bool Meets(const Rect& a, const Rect& b) {
  return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

// A path with a curve or a slanted line: the rasteriser keeps such a clip
// as a path, as it keeps the whole path the figures come from (a clip of
// axis-aligned lines may become boxes, which it treats otherwise).
bool Slanted(const Path& path) {
  Point at{};
  for (const Path::Segment& s : path.segments()) {
    if (s.verb == Path::Verb::kCurve) return true;
    if (s.verb == Path::Verb::kLine && at.x != s.end.x && at.y != s.end.y) return true;
    at = s.end;
  }
  return false;
}

// The rasteriser fills every figure of a clip path for every drawing; its
// operator here must leave pixels outside the drawn shape alone.
bool Bounded(cairo_operator_t op) {
  return op != CAIRO_OPERATOR_CLEAR && op != CAIRO_OPERATOR_SOURCE && op != CAIRO_OPERATOR_IN &&
         op != CAIRO_OPERATOR_OUT && op != CAIRO_OPERATOR_DEST_IN && op != CAIRO_OPERATOR_DEST_ATOP;
}

}  // namespace

std::vector<ClipRegion::Figure> Graphics::IndexFigures(const Path& path) {
  std::vector<ClipRegion::Figure> figures;
  const auto& s = path.segments();
  if (s.size() < kIndexedClipSegments || s.front().verb != Path::Verb::kMove) return figures;
  for (size_t i = 0; i < s.size();) {
    size_t j = i + 1;
    double x0 = s[i].end.x, y0 = s[i].end.y, x1 = x0, y1 = y0;
    const auto take = [&](Point p) {
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    };
    for (; j < s.size() && s[j].verb != Path::Verb::kMove; ++j) {
      if (s[j].verb == Path::Verb::kCurve) take(s[j].control1), take(s[j].control2);
      take(s[j].end);
    }
    figures.push_back({i, j, Rect{x0, y0, x1 - x0, y1 - y0}});
    i = j;
  }
  // One figure gains nothing.
  if (figures.size() < 2) figures.clear();
  return figures;
}

Graphics::NearClip::NearClip(Graphics& g, const std::optional<Rect>& bounds) {
  const auto& entries = g.clip_.entries_;
  bool indexed = false;
  for (const auto& entry : entries) indexed = indexed || !entry->figures.empty();
  if (!indexed || !bounds || !std::isfinite(bounds->x) || !std::isfinite(bounds->y) ||
      !std::isfinite(bounds->width) || !std::isfinite(bounds->height) || !Bounded(cairo_get_operator(g.cr_))) {
    return;
  }
  // Whole pixels the fill can touch, and one more around them.
  const Rect near{std::floor(bounds->x) - 2, std::floor(bounds->y) - 2, std::ceil(bounds->width) + 4,
                  std::ceil(bounds->height) + 4};
  cr_ = g.cr_;
  cairo_save(cr_);
  cairo_reset_clip(cr_);
  for (const auto& entry : entries) {
    const Path* path = &entry->path;
    Path kept(entry->path.fill_rule());
    if (!entry->figures.empty()) {
      // A figure away from the fill adds no winding to any point near it:
      // the clip there is that of the figures that come near.
      const auto& s = entry->path.segments();
      for (const ClipRegion::Figure& f : entry->figures) {
        if (!Meets(f.bounds, near)) continue;
        for (size_t i = f.begin; i < f.end; ++i) {
          switch (s[i].verb) {
            case Path::Verb::kMove: kept.MoveTo(s[i].end); break;
            case Path::Verb::kLine: kept.LineTo(s[i].end); break;
            case Path::Verb::kCurve: kept.CurveTo(s[i].control1, s[i].control2, s[i].end); break;
            case Path::Verb::kClose: kept.Close(); break;
          }
        }
      }
      if (kept.empty() || Slanted(kept)) path = &kept;
    }
    cairo_set_antialias(cr_, internal::Antialias(entry->antialias));
    cairo_set_fill_rule(cr_, internal::Rule(path->fill_rule()));
    internal::SetPath(cr_, *path);
    cairo_clip(cr_);
  }
  cairo_set_antialias(cr_, internal::Antialias(g.antialias_));
}

Graphics::NearClip::~NearClip() {
  if (cr_ != nullptr) cairo_restore(cr_);
}

}  // namespace quarvel::draw
