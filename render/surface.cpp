// TPDFPicasso: choosing the model, building paths and bounds.
#include "render/surface.h"

#include <cmath>

#include "render/pattern.h"

namespace quarvel::render {

TPDFPicasso::TPDFPicasso(draw::Bitmap& bitmap) : FCanvas(bitmap) {}

// The loop ends because each EndGroup call is expected to take one entry off FGroupMasks; an early
// return there that kept the entry would hang destruction.
TPDFPicasso::~TPDFPicasso() {
  while (!FGroupMasks.empty()) EndGroup();
}

void TPDFPicasso::UseGDIModel() {
  FModel = pmGDI;
  FGraphics = std::make_unique<draw::Graphics>(FCanvas);
  FGraphics->SetAntialias(false);
  FPixelShift = 0;
}

void TPDFPicasso::UseGDIPlusModel(const TGDIPlusSettings& settings) {
  FSettings = settings;
  // The settings are stored before this test, so Settings() returns the requested values even when
  // the reduced model takes over.
  if (!GraphicsLibraryAvailable(settings.FileName)) {
    UseGDIModel();
    return;
  }
  FModel = pmGDIPlus;
  FGraphics = std::make_unique<draw::Graphics>(FCanvas);
  SetVectorQuality();
}

// Needs FGraphics, so the model must be chosen first. Points already in FPath keep the shift that
// was in force when Device converted them.
void TPDFPicasso::SetVectorQuality() {
  const TPDFQualityModes modes = VectorQualityModes(FSettings);
  FGraphics->SetAntialias(ModesAntialias(modes));
  FPixelShift = ModesPixelShift(modes);
  FSampling = ModesSmoothSampling(modes) ? draw::Sampling::kSmooth : draw::Sampling::kNearest;
}

void TPDFPicasso::SetImageQuality() {
  const TPDFQualityModes modes = ImageQualityModes(FSettings);
  FGraphics->SetAntialias(ModesAntialias(modes));
  FPixelShift = ModesPixelShift(modes);
  FSampling = ModesSmoothSampling(modes) ? draw::Sampling::kSmooth : draw::Sampling::kNearest;
}

draw::Point TPDFPicasso::Device(double x, double y) const {
  // Under the default rounding mode ties go to the even integer: 2.5 becomes 2 and 3.5 becomes 4.
  if (FModel == pmGDI) return {std::nearbyint(x), std::nearbyint(y)};
  // Single precision, as the graphics library keeps path points.
  return {static_cast<double>(static_cast<float>(x)) + FPixelShift,
          static_cast<double>(static_cast<float>(y)) + FPixelShift};
}

void TPDFPicasso::BeginPath() {
  FValidPath = true;
  FPath.Clear();
  FPath.set_fill_rule(FFillMode == pfAlternate ? draw::FillRule::kEvenOdd : draw::FillRule::kNonZero);
}

void TPDFPicasso::MoveTo(double newX, double newY) {
  if (!FValidPath) BeginPath();
  // FX and FY keep the caller's unrounded, unshifted position; only the copy put in FPath goes
  // through Device, so rounding does not build up from segment to segment.
  FX = newX;
  FY = newY;
  FPath.MoveTo(Device(newX, newY));
}

void TPDFPicasso::AddLineToPath(double endX, double endY) {
  if (!FValidPath) BeginPath();
  // BeginPath clears FPath but not FX and FY, so a line without a MoveTo starts from the last
  // position.
  if (!FPath.current_point()) FPath.MoveTo(Device(FX, FY));
  FPath.LineTo(Device(endX, endY));
  FX = endX;
  FY = endY;
}

void TPDFPicasso::AddBezierToPath(double ctAX, double ctAY, double ctBX, double ctBY, double endX, double endY) {
  if (!FValidPath) BeginPath();
  if (!FPath.current_point()) FPath.MoveTo(Device(FX, FY));
  FPath.CurveTo(Device(ctAX, ctAY), Device(ctBX, ctBY), Device(endX, endY));
  FX = endX;
  FY = endY;
}

// On one axis, from 0 with Q = 3 and end 6, the cubic's control values are 2 and 4.
void TPDFPicasso::AddQBezierToPath(double qX, double qY, double endX, double endY) {
  // The quadratic as a cubic: C1 = P0 + (Q - P0) * 2/3, C2 = Q + (E - Q) / 3.
  const double c1x = FX + (qX - FX) * 2.0 / 3.0;
  const double c1y = FY + (qY - FY) * 2.0 / 3.0;
  const double c2x = qX + (endX - qX) / 3.0;
  const double c2y = qY + (endY - qY) / 3.0;
  AddBezierToPath(c1x, c1y, c2x, c2y, endX, endY);
}

void TPDFPicasso::ClosePath() {
  if (FValidPath) FPath.Close();
}

void TPDFPicasso::SetFillMode(TPDFFillMode mode) {
  FFillMode = mode;
  if (FValidPath) FPath.set_fill_rule(mode == pfAlternate ? draw::FillRule::kEvenOdd : draw::FillRule::kNonZero);
}

void TPDFPicasso::SetLineWidth(double width) {
  // Tested when the width is set, so a width given before the model is chosen stays as it is. With
  // EnhanceThinLines 0.5, widths 0 and 1 both become 0.5, while 1.2 is kept.
  if (FModel == pmGDIPlus && FSettings.EnhanceThinLines > 0 && width <= 1) width = FSettings.EnhanceThinLines;
  FLineWidth = width;
}

void TPDFPicasso::SetLineDash(std::span<const float> dash, double phase) {
  FLineDashArray.assign(dash.begin(), dash.end());
  FLineDashPhase = phase;
}

draw::Path* TPDFPicasso::FinishPath() {
  if (!FValidPath || FGraphics == nullptr) return nullptr;
  // A single segment gets a zero-length line at its end, so that a move
  // and one line always paint.
  if (FPath.point_count() == 2) {
    // This changes FPath itself.
    if (const auto current = FPath.current_point()) FPath.LineTo(*current);
  }
  return &FPath;
}

void TPDFPicasso::EndPath() {
  FValidPath = false;
  FPath.Clear();
}

std::optional<draw::Rect> TPDFPicasso::GetPathBounds() const {
  if (!FValidPath) return std::nullopt;
  std::optional<draw::Rect> bounds = FPath.Bounds();
  if (!bounds) return std::nullopt;
  // Grows by the full line width: at width 2, a box with x 10 and width 5 becomes x 8 and width 9.
  bounds->x -= FLineWidth;
  bounds->y -= FLineWidth;
  bounds->width += 2 * FLineWidth;
  bounds->height += 2 * FLineWidth;
  return bounds;
}

size_t TPDFPicasso::SkippedCalls() const { return FGraphics != nullptr ? FGraphics->skipped() : 0; }

}  // namespace quarvel::render
