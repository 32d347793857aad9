// TPDFPicasso: bitmaps, images and masks.
#include <algorithm>
#include <cmath>

#include "render/surface.h"
#include "render/surface_values.h"

namespace quarvel::render {

namespace {

// The box around the parallelogram with these three corners.
std::optional<draw::Rect> ParallelogramBounds(draw::Point upperLeft, draw::Point upperRight, draw::Point lowerLeft) {
  // The fourth corner follows from the other three: 0,0 with 10,5 and -5,10 gives 5,15, so the box
  // starts at -5,0 and is 15 x 15.
  const draw::Point lowerRight{upperRight.x + lowerLeft.x - upperLeft.x, upperRight.y + lowerLeft.y - upperLeft.y};
  const double x0 = std::min({upperLeft.x, upperRight.x, lowerLeft.x, lowerRight.x});
  const double x1 = std::max({upperLeft.x, upperRight.x, lowerLeft.x, lowerRight.x});
  const double y0 = std::min({upperLeft.y, upperRight.y, lowerLeft.y, lowerRight.y});
  const double y1 = std::max({upperLeft.y, upperRight.y, lowerLeft.y, lowerRight.y});
  // EnterMaskedPaint takes a missing box as a reason not to narrow the clip.
  if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) return std::nullopt;
  return draw::Rect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

void TPDFPicasso::DrawBitmap(const draw::Bitmap& bitmap, double x, double y, double width, double height) {
  if (FGraphics == nullptr) return;
  const std::unique_ptr<draw::Image> image = draw::Image::FromBitmap(bitmap);
  if (image == nullptr) return;
  if (FModel == pmGDI) {
    // Both edges are rounded, not the width, so bitmaps that share an edge still meet: x 1.4 and
    // width 1.2 give edges 1 and 3, a width of 2.
    const double left = std::nearbyint(x), top = std::nearbyint(y);
    FGraphics->DrawImage(*image, {left, top, std::nearbyint(x + width) - left, std::nearbyint(y + height) - top},
                         draw::Sampling::kNearest);
    return;
  }
  SetImageQuality();
  FGraphics->DrawImage(*image, {x, y, width, height}, FSampling);
  SetVectorQuality();
}

// Adds FPixelShift to all three corners, which moves the image without resizing it. Callers pass
// unshifted points, or the shift would count twice.
void TPDFPicasso::DrawAnyImagePoints(const draw::Image& image, draw::Point upperLeft, draw::Point upperRight,
                                     draw::Point lowerLeft, const draw::ColorKey* key, bool sharp) {
  if (FModel != pmGDIPlus) return;
  SetImageQuality();
  const auto shift = [&](draw::Point p) { return draw::Point{p.x + FPixelShift, p.y + FPixelShift}; };
  FGraphics->DrawImage(image, shift(upperLeft), shift(upperRight), shift(lowerLeft),
                       sharp ? draw::Sampling::kNearest : FSampling, key);
  SetVectorQuality();
}

// Derives a keyed and then a masked image as needed, and paints the last one. If either step
// fails, nothing is drawn.
void TPDFPicasso::DrawImage(const draw::Image& image, const draw::Matrix& imageToDevice,
                            const TPDFImageMasking& masking) {
  if (FModel != pmGDIPlus) return;
  const double w = image.width(), h = image.height();
  const draw::Point upperLeft = imageToDevice.Map({0, 0});
  const draw::Point upperRight = imageToDevice.Map({w, 0});
  const draw::Point lowerLeft = imageToDevice.Map({0, h});
  // The colour key sees the image's own colours; the soft mask and the
  // fill alpha then scale what is left.
  const draw::Image* source = &image;
  // These own the derived images while source only points at one, so they must live until painting
  // is done.
  std::unique_ptr<draw::Image> keyed, masked;
  if (masking.ColorKey != nullptr) {
    keyed = image.WithColorKey(*masking.ColorKey);
    if (keyed == nullptr) return;
    source = keyed.get();
  }
  const uint8_t opacity = surface::AlphaByte(FFillAlpha);
  // An opaque image without a soft mask skips this step and is painted without another copy.
  if (masking.SoftMask != nullptr || opacity < 255) {
    masked = source->Masked(masking.SoftMask, opacity);
    if (masked == nullptr) return;
    source = masked.get();
  }
  // The key argument is null because WithColorKey has already dealt with the colour key.
  Masked(ParallelogramBounds(upperLeft, upperRight, lowerLeft),
         [&] { DrawAnyImagePoints(*source, upperLeft, upperRight, lowerLeft, nullptr, masking.Sharp); });
}

void TPDFPicasso::FillMask(const draw::Mask& mask, const draw::Matrix& maskToDevice, bool sharp) {
  if (FModel != pmGDIPlus) return;
  // No brush means nothing to paint, so this returns before the clip or quality settings are
  // touched.
  const std::optional<draw::Brush> brush = MakeBrush(FFillPattern, FFillColor, FFillAlpha);
  if (!brush) return;
  const double w = mask.width(), h = mask.height();
  // The shift is added here because this method calls FGraphics itself and does not go through
  // DrawAnyImagePoints.
  const auto corner = [&](double u, double v) {
    const draw::Point p = maskToDevice.Map({u, v});
    return draw::Point{p.x + FPixelShift, p.y + FPixelShift};
  };
  // Receives the clip to put back if EnterGradientBand changes it; a false result ends the call
  // with nothing painted.
  std::optional<draw::ClipRegion> saved;
  if (!EnterGradientBand(FFillPattern ? &*FFillPattern : nullptr, saved)) return;
  SetImageQuality();
  Masked(ParallelogramBounds(corner(0, 0), corner(w, 0), corner(0, h)), [&] {
    FGraphics->FillMask(mask, corner(0, 0), corner(w, 0), corner(0, h), *brush,
                        sharp ? draw::Sampling::kNearest : FSampling);
  });
  SetVectorQuality();
  // Restored only after the mask is painted, so the band's clip holds for the whole operation.
  if (saved) FGraphics->SetClip(*saved);
}

}  // namespace quarvel::render
