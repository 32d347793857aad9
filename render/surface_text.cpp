// TPDFPicasso: text objects and glyph outlines.
#include <cmath>

#include "render/surface.h"

#include "base/limits.h"

namespace quarvel::render {

// PaintGlyphPath gathers outlines into FTextClip for modes 4 to 7 until EndText applies them, so
// each text object must start with an empty clip. Without the clear, outlines from a text object
// that was never ended would clip this one too.
void TPDFPicasso::BeginText() {
  FInText = true;
  FTextClipUsed = false;
  FTextClip.Clear();
}

// The gathered clip is applied only here, so showing one glyph does not clip the next glyph of the
// same text object. When no outline was added the clip stays as it was; intersecting with an empty
// path would hide all later drawing.
void TPDFPicasso::EndText() {
  if (FInText && FTextClipUsed && FModel == pmGDIPlus) {
    FGraphics->IntersectClip(FTextClip);
    FLastClipRegion = 0;
    FNeedClipRegion = true;
  }
  FInText = false;
  FTextClipUsed = false;
  FTextClip.Clear();
}

// Points are mapped to device space before any curve is converted. The mapping is affine and keeps
// ratios along a line, so the thirds used for control points come out the same there.
draw::Path TPDFPicasso::GlyphPath(const TPDFGenericShape& outline, const draw::Matrix& glyphToDevice) const {
  draw::Path path(draw::FillRule::kNonZero);
  // The current point and the figure's start, before rounding or shifting.
  draw::Point current, start;
  for (const TPDFGenericShape::TEntry& entry : outline.Entries()) {
    const auto& c = entry.Coords;
    const draw::Point p0 = glyphToDevice.Map({c[0], c[1]});
    switch (entry.Command) {
      case TPDFGenericShape::scMove:
        path.MoveTo(Device(p0.x, p0.y));
        current = start = p0;
        break;
      case TPDFGenericShape::scLine:
        path.LineTo(Device(p0.x, p0.y));
        current = p0;
        break;
      case TPDFGenericShape::scBezier: {
        const draw::Point p1 = glyphToDevice.Map({c[2], c[3]});
        const draw::Point p2 = glyphToDevice.Map({c[4], c[5]});
        path.CurveTo(Device(p0.x, p0.y), Device(p1.x, p1.y), Device(p2.x, p2.y));
        current = p2;
        break;
      }
      case TPDFGenericShape::scQBezier: {
        // As a cubic, the way AddQBezierToPath converts it.
        const draw::Point end = glyphToDevice.Map({c[2], c[3]});
        // With start 0, control 3 and end 6, the cubic controls are 0 + 3 * 2 / 3 = 2 and 3 + 3 /
        // 3 = 4.
        const draw::Point c1{current.x + (p0.x - current.x) * 2.0 / 3.0, current.y + (p0.y - current.y) * 2.0 / 3.0};
        const draw::Point c2{p0.x + (end.x - p0.x) / 3.0, p0.y + (end.y - p0.y) / 3.0};
        path.CurveTo(Device(c1.x, c1.y), Device(c2.x, c2.y), Device(end.x, end.y));
        current = end;
        break;
      }
      case TPDFGenericShape::scClose:
        path.Close();
        // A segment that follows without a move continues from the figure's start, so a quadratic
        // there must take its first control point from it.
        current = start;
        break;
      default:  // beginning and painting belong to DrawShape
        break;
    }
  }
  return path;
}

// Adds to the caller's path so that a whole run can share one. Every contour begun by a move gets
// closed: by its own vClose, by the next vMove, or at the end.
void TPDFPicasso::AppendGlyph(draw::Path& path, const pdf::fonts::TGlyphOutline& outline,
                              const draw::Matrix& m) const {
  using TVerb = pdf::fonts::TGlyphOutline::TVerb;
  const double* c = outline.Coords.data();
  const double* const end = c + outline.Coords.size();
  auto next = [&]() -> draw::Point {
    // When the coordinates run out, the point is device (0, 0), unmapped, and c stays put, so
    // surplus verbs read nothing past the array.
    if (c + 2 > end) return {0, 0};
    const draw::Point p = m.Map({c[0], c[1]});
    c += 2;
    return p;
  };
  draw::Point current, start;
  bool open = false;
  for (const TVerb verb : outline.Verbs) {
    switch (verb) {
      case TVerb::vMove:
        if (open) path.Close();
        current = start = next();
        path.MoveTo(Device(current.x, current.y));
        open = true;
        break;
      case TVerb::vLine:
        current = next();
        path.LineTo(Device(current.x, current.y));
        break;
      case TVerb::vQuad: {
        // Each next() advances c, so the points are taken in separate statements, in stored order.
        const draw::Point q = next();
        const draw::Point e = next();
        const draw::Point c1{current.x + (q.x - current.x) * 2.0 / 3.0, current.y + (q.y - current.y) * 2.0 / 3.0};
        // Measured from the end point here: for 0, 3 and 6 it is 6 + (3 - 6) * 2 / 3 = 4, the same
        // as in GlyphPath.
        const draw::Point c2{e.x + (q.x - e.x) * 2.0 / 3.0, e.y + (q.y - e.y) * 2.0 / 3.0};
        path.CurveTo(Device(c1.x, c1.y), Device(c2.x, c2.y), Device(e.x, e.y));
        current = e;
        break;
      }
      case TVerb::vCubic: {
        const draw::Point a = next();
        const draw::Point b = next();
        const draw::Point e = next();
        path.CurveTo(Device(a.x, a.y), Device(b.x, b.y), Device(e.x, e.y));
        current = e;
        break;
      }
      case TVerb::vClose:
        if (open) path.Close();
        open = false;
        current = start;
        break;
    }
  }
  if (open) path.Close();
}

void TPDFPicasso::DrawGlyphs(std::span<const TPDFGlyphPlacement> glyphs, int32_t renderMode) {
  if (FGraphics == nullptr || renderMode < 0 || renderMode > 7 || glyphs.empty()) return;
  // Under a soft mask the run's outlines are painted as one object.
  if (renderMode == 0 && !FSoftMask && FillGlyphMasks(glyphs)) return;
  // With one nonzero path for the run, overlapping glyphs are filled together, so a translucent
  // fill does not darken where they overlap.
  draw::Path path(draw::FillRule::kNonZero);
  for (const TPDFGlyphPlacement& glyph : glyphs) {
    if (glyph.Outline != nullptr) AppendGlyph(path, *glyph.Outline, glyph.GlyphToDevice);
  }
  PaintGlyphPath(path, renderMode);
}

void TPDFPicasso::DrawGlyph(const TPDFGenericShape& outline, const draw::Matrix& glyphToDevice, int32_t renderMode) {
  if (FGraphics == nullptr || renderMode < 0 || renderMode > 7) return;
  PaintGlyphPath(GlyphPath(outline, glyphToDevice), renderMode);
}

void TPDFPicasso::PaintGlyphPath(const draw::Path& path, int32_t renderMode) {
  if (path.empty()) return;
  const int32_t paint = renderMode & 3;  // 0 fill, 1 stroke, 2 both, 3 nothing
  std::optional<draw::Rect> bounds = path.Bounds();
  if (bounds && (paint == 1 || paint == 2)) {
    // The path is in device space but the line width is not, so it is scaled by the current
    // matrix. Width 2, scale 3 and miter limit 10 give 2 * 3 * 10 + 1 = 61 on each side, enough
    // for the longest miter. Widths below 1 count as 1.
    const double reach = std::max(FLineWidth, 1.0) * std::hypot(FCurrentXForm.a, FCurrentXForm.b) * FMiterLimit + 1;
    if (std::isfinite(reach)) {
      bounds = draw::Rect{bounds->x - reach, bounds->y - reach, bounds->width + 2 * reach, bounds->height + 2 * reach};
    } else {
      bounds.reset();
    }
  }
  if (paint != 3) {
    Masked(bounds, [&] {
      // The fill comes first, so in mode 2 the stroke lies over it.
      if (paint == 0 || paint == 2) {
        if (const auto brush = MakeBrush(FFillPattern, FFillColor, FFillAlpha)) {
          FillWith(path, *brush, FFillPattern ? &*FFillPattern : nullptr);
        }
      }
      if (paint == 1 || paint == 2) {
        if (const auto pen = MakePen()) StrokeWith(path, *pen);
      }
    });
  }
  // Modes 4 to 7 paint as modes 0 to 3 and also clip: 5 strokes and clips, 7 only clips. A path
  // that would take the clip past the point limit is left out whole.
  if (renderMode >= 4 && FInText && FModel == pmGDIPlus &&
      FTextClip.point_count() + path.point_count() <= limits::kMaxTextClipPoints) {
    FTextClip.Append(path);
    FTextClipUsed = true;
  }
}

}  // namespace quarvel::render
