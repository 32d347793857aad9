// Turning our own paths, pens and brushes into rasteriser state, after
// checking them. Not part of the drawing layer's interface.
#pragma once

#include "platform/draw/cairo_calls.h"

#include <memory>

#include "platform/draw/brush.h"
#include "platform/draw/path.h"
#include "platform/draw/pen.h"

namespace quarvel::draw::internal {

struct PatternDeleter {
  void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using PatternPtr = std::unique_ptr<cairo_pattern_t, PatternDeleter>;

inline cairo_antialias_t Antialias(bool on) {
  return on ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE;
}

inline cairo_fill_rule_t Rule(FillRule rule) {
  return rule == FillRule::kEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

// Replaces the current path by path (which must be valid), clamped.
void SetPath(cairo_t* cr, const Path& path);

// Sets width, joins, caps, miter limit, dash and colour for a stroke.
// False when the pen cannot draw (the stroke is to be skipped);
// dash_ignored tells when an invalid dash pattern was dropped.
bool SetPen(cairo_t* cr, const Pen& pen, bool* dash_ignored);

// A pattern for a solid, gradient or mesh brush (a mesh without lookup), or nullptr when it cannot
// paint (a degenerate gradient, a transform that cannot be inverted).
// Texture brushes are painted by Graphics itself.
PatternPtr MakePattern(const Brush& brush);

// The mesh as a rasteriser pattern; with values_as_grey each corner gets
// the grey of its value (for meshes coloured through a lookup table).
// nullptr when the transform cannot be inverted.
PatternPtr MakeMesh(const MeshBrush& brush, bool values_as_grey);

}  // namespace quarvel::draw::internal
