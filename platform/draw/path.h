// A path in device pixels, kept as our own list of segments and replayed
// into the rasteriser for every fill, stroke or clip, so that it can be
// kept (in a clip region) after the drawing call that used it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/draw/geometry.h"

namespace quarvel::draw {

// Nonzero winding or even-odd (alternate) filling of overlapping figures.
enum class FillRule : uint8_t { kNonZero, kEvenOdd };

class Path {
 public:
  enum class Verb : uint8_t { kMove, kLine, kCurve, kClose };
  struct Segment {
    Verb verb;
    // The end point; kCurve also uses control1 and control2.
    Point control1, control2, end;
  };

  explicit Path(FillRule rule = FillRule::kNonZero) : rule_(rule) {}

  FillRule fill_rule() const { return rule_; }
  void set_fill_rule(FillRule rule) { rule_ = rule; }

  // Starts a new figure at p.
  void MoveTo(Point p);
  // A line or a cubic Bezier curve from the current point; without a
  // current point the segment starts at its first point.
  void LineTo(Point p);
  void CurveTo(Point c1, Point c2, Point end);
  // Closes the current figure back to its start point.
  void Close();
  void Clear();
  // Gives back the room kept for more segments, for a path kept long.
  void Compact() { segments_.shrink_to_fit(); }

  // Every point was finite; a path that is not is never drawn.
  bool valid() const { return valid_; }
  bool empty() const { return segments_.empty(); }
  // Points as the graphics library counts them: one per move or line,
  // three per curve.
  size_t point_count() const { return points_; }
  std::optional<Point> current_point() const { return current_; }
  const std::vector<Segment>& segments() const { return segments_; }

  // Bounds of every point, control points included; nothing when empty.
  std::optional<Rect> Bounds() const;

  // Adds a closed rectangle figure.
  void AddRect(const Rect& r);
  // Adds the figures of other after this path's own.
  void Append(const Path& other);

 private:
  void Note(Point p);

  std::vector<Segment> segments_;
  FillRule rule_;
  bool valid_ = true;
  size_t points_ = 0;
  std::optional<Point> current_;
  Point figure_start_;
};

}  // namespace quarvel::draw
