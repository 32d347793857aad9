/*
 * Records figures as segments while tracking the current point, the figure's start, the point
 * count and whether all points were finite. The shape-adding methods go through MoveTo, LineTo,
 * CurveTo and Close, so this state stays in step with the list. A current point exists exactly
 * when the list is not empty.
 */
#include "platform/draw/path.h"

#include <algorithm>

namespace quarvel::draw {

// One bad point marks the whole path until Clear; later finite points do not restore it.
void Path::Note(Point p) {
  if (!IsFinite(p)) valid_ = false;
}

void Path::MoveTo(Point p) {
  Note(p);
  segments_.push_back({Verb::kMove, {}, {}, p});
  ++points_;
  current_ = p;
  figure_start_ = p;
}

void Path::LineTo(Point p) {
  if (!current_) {
    MoveTo(p);
    return;
  }
  Note(p);
  segments_.push_back({Verb::kLine, {}, {}, p});
  ++points_;
  current_ = p;
}

void Path::CurveTo(Point c1, Point c2, Point end) {
  // The implied move counts as a point too, so such a curve adds four.
  if (!current_) MoveTo(c1);
  Note(c1);
  Note(c2);
  Note(end);
  segments_.push_back({Verb::kCurve, c1, c2, end});
  points_ += 3;
  current_ = end;
}

void Path::Close() {
  // Closing twice in a row adds nothing.
  if (!current_ || segments_.back().verb == Verb::kClose) return;
  segments_.push_back({Verb::kClose, {}, {}, figure_start_});
  current_ = figure_start_;
}

void Path::Clear() {
  // The fill rule survives clearing.
  segments_.clear();
  valid_ = true;
  points_ = 0;
  current_.reset();
}

void Path::AddRect(const Rect& r) {
  MoveTo({r.x, r.y});
  LineTo({r.x + r.width, r.y});
  LineTo({r.x + r.width, r.y + r.height});
  LineTo({r.x, r.y + r.height});
  Close();
}

void Path::Append(const Path& other) {
  for (const Segment& s : other.segments_) {
    switch (s.verb) {
      case Verb::kMove: MoveTo(s.end); break;
      case Verb::kLine: LineTo(s.end); break;
      case Verb::kCurve: CurveTo(s.control1, s.control2, s.end); break;
      case Verb::kClose: Close(); break;
    }
  }
}

std::optional<Rect> Path::Bounds() const {
  if (segments_.empty()) return std::nullopt;
  // Starting from a real point keeps the origin out of the bounds.
  Point lo = segments_.front().end, hi = lo;
  auto take = [&](Point p) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  };
  for (const Segment& s : segments_) {
    if (s.verb == Verb::kCurve) {
      take(s.control1);
      take(s.control2);
    }
    take(s.end);
  }
  return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace quarvel::draw
