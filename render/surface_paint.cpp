// TPDFPicasso: pens, brushes, painting and clipping.
#include <algorithm>
#include <cmath>

#include "base/limits.h"
#include "render/pattern.h"
#include "render/surface.h"

namespace quarvel::render {

namespace {

uint8_t AlphaByte(double alpha) {
  if (std::isnan(alpha)) return 255;
  return static_cast<uint8_t>(std::nearbyint(std::clamp(alpha, 0.0, 1.0) * 255.0));
}

draw::Argb ToArgb(TColorRef color, uint8_t alpha) {
  return draw::MakeArgb(alpha, RedOf(color), GreenOf(color), BlueOf(color));
}

uint8_t Channel(double value) {
  return static_cast<uint8_t>(std::nearbyint(ClampNumber(value, 0.0, 1.0, 0.0) * 255.0));
}

// The matrix with device pixel centres moved by shift.
draw::Matrix Shifted(const draw::Matrix& m, double shift) { return {m.a, m.b, m.c, m.d, m.e + shift, m.f + shift}; }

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
  if (pattern.GetPatternType() == pkAxialGradient) {
    draw::LinearGradientBrush gradient;
    gradient.start = {pattern.GetCoords(0), pattern.GetCoords(1)};
    gradient.end = {pattern.GetCoords(2), pattern.GetCoords(3)};
    gradient.extend = draw::GradientExtend::kPad;
    gradient.transform = Shifted(paint->PatternToDevice, FPixelShift);
    // The samples are spread evenly from 0 to 1; past the stop limit an
    // evenly spaced subset of them is taken, both ends included.
    const int count = pattern.GetRGBCount();
    const int stops = std::min(count, limits::kMaxGradientStops);
    for (int k = 0; k < stops; ++k) {
      const int i = stops > 1 ? static_cast<int>(std::lround(static_cast<double>(k) * (count - 1) / (stops - 1))) : 0;
      const double offset = count > 1 ? static_cast<double>(i) / (count - 1) : 0.0;
      gradient.stops.push_back({offset, draw::MakeArgb(a, Channel(pattern.GetRGB(i, 0)), Channel(pattern.GetRGB(i, 1)),
                                                       Channel(pattern.GetRGB(i, 2)))});
    }
    if (gradient.stops.empty()) return std::nullopt;
    return gradient;
  }
  if (pattern.GetPatternType() == pkTileImage) {
    const draw::Image* image = TileImage(pattern, color);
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
    return draw::TextureBrush{image, Shifted(draw::Multiply(toCell, paint->PatternToDevice), FPixelShift), FSampling,
                              period};
  }
  return std::nullopt;
}

void TPDFPicasso::FillWith(const draw::Path& path, const draw::Brush& brush, const TPDFPatternPaint* gradient) {
  std::optional<draw::ClipRegion> saved;
  if (!EnterGradientBand(gradient, saved)) return;
  FGraphics->FillPath(path, brush);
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
  saved = FGraphics->GetClip();
  FGraphics->IntersectClip(band);
  return true;
}

void TPDFPicasso::FillPath() {
  if (draw::Path* path = FinishPath()) {
    if (const auto brush = MakeBrush(FFillPattern, FFillColor, FFillAlpha)) {
      FillWith(*path, *brush, FFillPattern ? &*FFillPattern : nullptr);
    }
    ApplyPendingClip();
  }
  EndPath();
}

void TPDFPicasso::StrokePath() {
  if (draw::Path* path = FinishPath()) {
    // Pattern strokes are drawn in the stroke colour.
    if (const auto pen = MakePen()) FGraphics->StrokePath(*path, *pen);
    ApplyPendingClip();
  }
  EndPath();
}

void TPDFPicasso::StrokeAndFillPath() {
  if (draw::Path* path = FinishPath()) {
    if (const auto brush = MakeBrush(FFillPattern, FFillColor, FFillAlpha)) {
      FillWith(*path, *brush, FFillPattern ? &*FFillPattern : nullptr);
    }
    if (const auto pen = MakePen()) FGraphics->StrokePath(*path, *pen);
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
  // The clip keeps the rule it was set with, whatever the paint used.
  draw::Path clip = FPath;
  clip.set_fill_rule(FClipMode == pfAlternate ? draw::FillRule::kEvenOdd : draw::FillRule::kNonZero);
  FGraphics->IntersectClip(clip);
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
  FGraphics->IntersectClip(rectangle);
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
  FillWith(area, *brush, FFillPattern ? &*FFillPattern : nullptr);
}

}  // namespace quarvel::render
