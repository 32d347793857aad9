// TPDFPicasso: pens, brushes, painting and clipping.
#include <algorithm>
#include <cmath>

#include "base/limits.h"
#include "render/pattern.h"
#include "render/surface.h"
#include "render/surface_values.h"

namespace quarvel::render {

namespace {

using surface::AlphaByte;
using surface::Channel;
using surface::Shifted;

draw::Argb ToArgb(TColorRef color, uint8_t alpha) {
  return draw::MakeArgb(alpha, RedOf(color), GreenOf(color), BlueOf(color));
}

// Whether a copy of a tiling pattern's cell comes within two device pixels
// of area, pattern space being mapped to the device by toDevice: copies
// all beyond it paint nothing there. The cell's copies stand at every
// whole number of steps from it, so each axis is checked on its own over
// the box of area in pattern space. A mapping that cannot be undone, or
// numbers out of range, count as meeting.
bool CellCopiesMeet(const TKexPattern& pattern, const draw::Matrix& toDevice, const draw::Rect& area) {
  const std::optional<draw::Matrix> inverse = toDevice.Inverse();
  if (!inverse) return true;
  constexpr double kMargin = 2;  // what smooth sampling spreads past a copy's edge, and more
  const double left = area.x - kMargin, top = area.y - kMargin;
  const double right = area.x + area.width + kMargin, bottom = area.y + area.height + kMargin;
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const draw::Point corner : {draw::Point{left, top}, draw::Point{right, top}, draw::Point{left, bottom},
                                   draw::Point{right, bottom}}) {
    const draw::Point p = inverse->Map(corner);
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  const TKexTileCell cell = pattern.GetTileCell();
  const auto meets = [](double low, double high, double start, double length, double step) {
    if (!std::isfinite(low) || !std::isfinite(high) || !(step > 0) || !std::isfinite(step)) return true;
    // Copy k covers start + k * step to start + k * step + length.
    const double first = std::ceil((low - start - length) / step);
    const double last = std::floor((high - start) / step);
    return !std::isfinite(first) || !std::isfinite(last) || first <= last;
  };
  return meets(x0, x1, cell.X, cell.Width, std::fabs(pattern.GetStep(0))) &&
         meets(y0, y1, cell.Y, cell.Height, std::fabs(pattern.GetStep(1)));
}

// Length of the image of the unit x vector: how many pixels one user unit
// is along x.
double XScale(const draw::Matrix& m) { return std::hypot(m.a, m.b); }

}  // namespace

std::optional<draw::Pen> TPDFPicasso::MakePen() {
  draw::Pen pen;
  pen.color = ToArgb(FStrokeColor, FModel == pmGDI ? 255 : AlphaByte(FStrokeAlpha));
  if (FModel == pmGDI) {
    // Solid pen of the rounded width; no dashes, the device's caps.
    pen.width = FLineWidth > 0 ? std::nearbyint(FLineWidth) : 0.0;
    pen.cap = draw::LineCap::kRound;
    pen.join = draw::LineJoin::kRound;
    return pen;
  }
  const double lineWidth = FLineWidth > 0 ? FLineWidth : 1.0;
  const double scale = XScale(FCurrentXForm);
  pen.width = std::max(lineWidth * scale, 1.0);
  if (!std::isfinite(pen.width)) return std::nullopt;
  if (!FLineDashArray.empty()) {
    // The pen measures dashes in multiples of its width.
    const double unit = scale / pen.width;
    const size_t copies = FLineDashArray.size() % 2 == 1 ? 2 : 1;
    pen.dash.reserve(FLineDashArray.size() * copies);
    for (size_t i = 0; i < copies; ++i) {
      for (float length : FLineDashArray) pen.dash.push_back(length * unit);
    }
    pen.dash_offset = FLineDashPhase * unit;
  }
  pen.join = FLineJoinStyle == 1 ? draw::LineJoin::kRound
             : FLineJoinStyle == 2 ? draw::LineJoin::kBevel
                                   : draw::LineJoin::kMiter;
  pen.cap = FLineCapStyle == 1 ? draw::LineCap::kRound
            : FLineCapStyle == 2 ? draw::LineCap::kSquare
                                 : draw::LineCap::kFlat;
  pen.miter_limit = FMiterLimit;
  return pen;
}

std::optional<draw::Brush> TPDFPicasso::MakeBrush(const std::optional<TPDFPatternPaint>& paint, TColorRef color,
                                                  double alpha) {
  if (FModel == pmGDI) return draw::SolidBrush{ToArgb(color, 255)};
  const uint8_t a = AlphaByte(alpha);
  if (!paint || paint->Pattern == nullptr) return draw::SolidBrush{ToArgb(color, a)};
  const TKexPattern& pattern = *paint->Pattern;
  if (pattern.GetPatternType() != pkTileImage) return ShadingBrush(*paint, a);
  if (pattern.GetPatternType() == pkTileImage) {
    // Copies that all lie beyond what can be painted leave every pixel as
    // it is, as a transparent colour does; their tile is not rendered.
    if (!CellCopiesMeet(pattern, Shifted(paint->PatternToDevice, FPixelShift), FGraphics->VisibleClipBounds()))
      return draw::SolidBrush{draw::MakeArgb(0, 0, 0, 0)};
    const draw::Matrix& m = paint->PatternToDevice;
    const double deviceScale = std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
    std::shared_ptr<const draw::Image> image = TileImage(pattern, color, deviceScale);
    const TKexTileCell cell = pattern.GetTileCell();
    const double xStep = std::fabs(pattern.GetStep(0)), yStep = std::fabs(pattern.GetStep(1));
    if (image == nullptr || !(cell.Width > 0) || !(cell.Height > 0)) return std::nullopt;
    // Tile pixels to the cell in pattern space (the cell was rendered
    // top-down from its upper-left corner), then to the device. Copies
    // repeat at the steps, which may leave space between them. The fill
    // alpha is not applied to tiles.
    const draw::Matrix toCell{cell.Width / image->width(), 0, 0, -cell.Height / image->height(), cell.X,
                           cell.Y + cell.Height};
    const draw::Point period{xStep / cell.Width * image->width(), yStep / cell.Height * image->height()};
    // The brush holds its tile: the pattern's budget may let go of it
    // while the brush is in use.
    return draw::TextureBrush{image.get(), Shifted(draw::Multiply(toCell, paint->PatternToDevice), FPixelShift),
                              FSampling, period, true, image};
  }
  return std::nullopt;
}

void TPDFPicasso::FillWith(const draw::Path& path, const draw::Brush& brush, const TPDFPatternPaint* paint) {
  const TKexPattern* pattern = paint != nullptr ? paint->Pattern : nullptr;
  const bool shading = pattern != nullptr && pattern->GetPatternType() != pkTileImage &&
                       pattern->GetPatternType() != pkNothing && FModel == pmGDIPlus;
  if (!shading) {
    FGraphics->FillPath(path, brush);
    return;
  }
  // A pattern's background fills the whole area first; the shading then
  // keeps to its box, and a gradient to the extent of its ends.
  if (const auto& background = pattern->GetBackground()) {
    FGraphics->FillPath(path, draw::SolidBrush{draw::MakeArgb(AlphaByte(FFillAlpha), Channel(background->Red),
                                                              Channel(background->Green), Channel(background->Blue))});
  }
  std::optional<draw::ClipRegion> saved;
  if (!EnterShadingBox(*paint, saved) || !EnterGradientBand(paint, saved)) {
    if (saved) FGraphics->SetClip(*saved);
    return;
  }
  // Meshes and sampled functions are opaque images; the fill alpha goes
  // onto them as a whole.
  const bool faded = (pattern->GetPatternType() == pkMesh || pattern->GetPatternType() == pkFunctionShading) &&
                     AlphaByte(FFillAlpha) < 255;
  if (faded) FGraphics->BeginGroup({.opacity = FFillAlpha});
  FGraphics->FillPath(path, brush);
  if (faded) FGraphics->EndGroup();
  if (saved) FGraphics->SetClip(*saved);
}

void TPDFPicasso::StrokeWith(const draw::Path& path, const draw::Pen& pen) {
  const TPDFPatternPaint* paint = FStrokePattern ? &*FStrokePattern : nullptr;
  const TKexPattern* pattern = paint != nullptr ? paint->Pattern : nullptr;
  std::optional<draw::Brush> brush;
  if (FModel == pmGDIPlus && pattern != nullptr && pattern->GetPatternType() != pkNothing &&
      pattern->GetPatternType() != pkTileImage) {
    brush = MakeBrush(FStrokePattern, FStrokeColor, FStrokeAlpha);
  }
  if (!brush) {
    FGraphics->StrokePath(path, pen);
    return;
  }
  // A shading stroke keeps to the shading's box and its gradient's band.
  std::optional<draw::ClipRegion> saved;
  if (EnterShadingBox(*paint, saved) && EnterGradientBand(paint, saved)) FGraphics->StrokePath(path, pen, *brush);
  if (saved) FGraphics->SetClip(*saved);
}

bool TPDFPicasso::EnterGradientBand(const TPDFPatternPaint* gradient, std::optional<draw::ClipRegion>& saved) {
  const TKexPattern* pattern = gradient != nullptr ? gradient->Pattern : nullptr;
  if (pattern == nullptr || pattern->GetPatternType() != pkAxialGradient ||
      (pattern->GetExtend(0) && pattern->GetExtend(1))) {
    return true;
  }
  // An end that is not extended paints nothing beyond it: clip to the
  // band between the ends (in pattern space), wide enough to cover the
  // bitmap.
  const std::optional<draw::Matrix> inverse = Shifted(gradient->PatternToDevice, FPixelShift).Inverse();
  const double x0 = pattern->GetCoords(0), y0 = pattern->GetCoords(1);
  const double dx = pattern->GetCoords(2) - x0, dy = pattern->GetCoords(3) - y0;
  const double length = std::hypot(dx, dy);
  if (!inverse || !(length > 0) || !std::isfinite(length)) return false;
  double reach = 0;
  const double w = FCanvas.width(), h = FCanvas.height();
  for (const draw::Point corner : {draw::Point{0, 0}, draw::Point{w, 0}, draw::Point{0, h}, draw::Point{w, h}}) {
    const draw::Point p = inverse->Map(corner);
    reach = std::max(reach, std::hypot(p.x - x0, p.y - y0));
  }
  reach += length;
  const double ux = dx / length, uy = dy / length;  // along the axis
  const double nx = -uy, ny = ux;                   // across it
  const double t0 = pattern->GetExtend(0) ? -reach : 0.0;
  const double t1 = pattern->GetExtend(1) ? length + reach : length;
  draw::Path band;
  const draw::Matrix toDevice = Shifted(gradient->PatternToDevice, FPixelShift);
  const auto corner = [&](double t, double s) {
    return toDevice.Map({x0 + ux * t + nx * s, y0 + uy * t + ny * s});
  };
  band.MoveTo(corner(t0, -reach));
  band.LineTo(corner(t1, -reach));
  band.LineTo(corner(t1, reach));
  band.LineTo(corner(t0, reach));
  band.Close();
  if (!saved) saved = FGraphics->GetClip();
  FGraphics->IntersectClip(band);
  return true;
}

namespace {

// The bounds of a stroke of the pen along the path: its bounds grown by
// the miter length a join can reach.
std::optional<draw::Rect> StrokeBounds(const draw::Path& path, const draw::Pen& pen) {
  std::optional<draw::Rect> bounds = path.Bounds();
  if (!bounds) return bounds;
  const double reach = pen.width / 2 * std::max(1.0, pen.join == draw::LineJoin::kMiter ? pen.miter_limit : 1.5) + 1;
  if (!std::isfinite(reach)) return std::nullopt;
  return draw::Rect{bounds->x - reach, bounds->y - reach, bounds->width + 2 * reach, bounds->height + 2 * reach};
}

}  // namespace

void TPDFPicasso::FillPath() {
  if (draw::Path* path = FinishPath()) {
    if (const auto brush = MakeBrush(FFillPattern, FFillColor, FFillAlpha)) {
      Masked(path->Bounds(), [&] { FillWith(*path, *brush, FFillPattern ? &*FFillPattern : nullptr); });
    }
    ApplyPendingClip();
  }
  EndPath();
}

void TPDFPicasso::StrokePath() {
  if (draw::Path* path = FinishPath()) {
    // Pattern strokes are drawn in the stroke colour.
    if (const auto pen = MakePen()) {
      Masked(StrokeBounds(*path, *pen), [&] { StrokeWith(*path, *pen); });
    }
    ApplyPendingClip();
  }
  EndPath();
}

void TPDFPicasso::StrokeAndFillPath() {
  if (draw::Path* path = FinishPath()) {
    const auto brush = MakeBrush(FFillPattern, FFillColor, FFillAlpha);
    const auto pen = MakePen();
    // Under a soft mask fill and stroke are one object.
    Masked(pen ? StrokeBounds(*path, *pen) : path->Bounds(), [&] {
      if (brush) FillWith(*path, *brush, FFillPattern ? &*FFillPattern : nullptr);
      if (pen) StrokeWith(*path, *pen);
    });
    ApplyPendingClip();
  }
  EndPath();
}

void TPDFPicasso::SetClippingPath(TPDFFillMode mode) {
  if (FModel != pmGDIPlus) return;
  SetFillMode(mode);
  FClipMode = mode;
  FIsClippingPath = true;
  FNeedClipRegion = true;
}

void TPDFPicasso::ApplyPendingClip() {
  if (!FIsClippingPath) return;
  FIsClippingPath = false;
  if (FModel != pmGDIPlus || !FValidPath) return;
  // The clip keeps the rule it was set with, whatever the paint used. The
  // path goes to the clip: every caller ends the path next.
  draw::Path clip = std::move(FPath);
  clip.set_fill_rule(FClipMode == pfAlternate ? draw::FillRule::kEvenOdd : draw::FillRule::kNonZero);
  if (!FGraphics->IntersectClip(std::move(clip))) ++FRefusedClips;
  FLastClipRegion = 0;
}

void TPDFPicasso::NullPath() {
  if (FSettings.ProcessNullPath && FValidPath) {
    FinishPath();
    ApplyPendingClip();
  }
  FIsClippingPath = false;
  EndPath();
}

int32_t TPDFPicasso::GetCurrentClipRegion() {
  if (FModel != pmGDIPlus) return 0;
  if (FNeedClipRegion) {
    FNeedClipRegion = false;
    FClipRegions.push_back(FGraphics->GetClip());
    FLastClipRegion = static_cast<int32_t>(FClipRegions.size());
  }
  return FLastClipRegion;
}

void TPDFPicasso::SetClippingRegion(int32_t region) {
  if (FModel != pmGDIPlus || region == FLastClipRegion) return;
  if (region <= 0 || static_cast<size_t>(region) > FClipRegions.size()) return;
  FGraphics->SetClip(FClipRegions[static_cast<size_t>(region) - 1]);
  FLastClipRegion = region;
}

void TPDFPicasso::ClipToRectangle(draw::Point p0, draw::Point p1, draw::Point p2, draw::Point p3) {
  if (FModel != pmGDIPlus) return;
  draw::Path rectangle;
  rectangle.MoveTo(Device(p0.x, p0.y));
  rectangle.LineTo(Device(p1.x, p1.y));
  rectangle.LineTo(Device(p2.x, p2.y));
  rectangle.LineTo(Device(p3.x, p3.y));
  rectangle.Close();
  if (!FGraphics->IntersectClip(rectangle)) ++FRefusedClips;
  FLastClipRegion = 0;
  FNeedClipRegion = true;
}

void TPDFPicasso::FillClippingPath() {
  if (FModel != pmGDIPlus) return;
  const draw::Rect bounds = FGraphics->VisibleClipBounds();
  if (!(bounds.width > 0) || !(bounds.height > 0)) return;
  const auto brush = MakeBrush(FFillPattern, FFillColor, FFillAlpha);
  if (!brush) return;
  draw::Path area;
  area.AddRect(bounds);
  Masked(bounds, [&] { FillWith(area, *brush, FFillPattern ? &*FFillPattern : nullptr); });
}

}  // namespace quarvel::render
