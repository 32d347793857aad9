// TPDFPicasso: text objects and glyph outlines.
#include "render/surface.h"

#include "base/limits.h"

namespace quarvel::render {

void TPDFPicasso::BeginText() {
  FInText = true;
  FTextClipUsed = false;
  FTextClip.Clear();
}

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
        const draw::Point c1{current.x + (p0.x - current.x) * 2.0 / 3.0, current.y + (p0.y - current.y) * 2.0 / 3.0};
        const draw::Point c2{p0.x + (end.x - p0.x) / 3.0, p0.y + (end.y - p0.y) / 3.0};
        path.CurveTo(Device(c1.x, c1.y), Device(c2.x, c2.y), Device(end.x, end.y));
        current = end;
        break;
      }
      case TPDFGenericShape::scClose:
        path.Close();
        current = start;
        break;
      default:  // beginning and painting belong to DrawShape
        break;
    }
  }
  return path;
}

void TPDFPicasso::DrawGlyph(const TPDFGenericShape& outline, const draw::Matrix& glyphToDevice, int32_t renderMode) {
  if (FGraphics == nullptr || renderMode < 0 || renderMode > 7) return;
  const draw::Path path = GlyphPath(outline, glyphToDevice);
  if (path.empty()) return;
  const int32_t paint = renderMode & 3;  // 0 fill, 1 stroke, 2 both, 3 nothing
  if (paint == 0 || paint == 2) {
    if (const auto brush = MakeBrush(FFillPattern, FFillColor, FFillAlpha)) {
      FillWith(path, *brush, FFillPattern ? &*FFillPattern : nullptr);
    }
  }
  if (paint == 1 || paint == 2) {
    if (const auto pen = MakePen()) FGraphics->StrokePath(path, *pen);
  }
  if (renderMode >= 4 && FInText && FModel == pmGDIPlus &&
      FTextClip.point_count() + path.point_count() <= limits::kMaxTextClipPoints) {
    FTextClip.Append(path);
    FTextClipUsed = true;
  }
}

}  // namespace quarvel::render
