// TPDFPicasso: bitmaps, images and masks.
#include <algorithm>
#include <cmath>

#include "render/surface.h"

namespace quarvel::render {

namespace {

uint8_t OpacityByte(double alpha) {
  if (std::isnan(alpha)) return 255;
  return static_cast<uint8_t>(std::nearbyint(std::clamp(alpha, 0.0, 1.0) * 255.0));
}

}  // namespace

void TPDFPicasso::DrawBitmap(const draw::Bitmap& bitmap, double x, double y, double width, double height) {
  if (FGraphics == nullptr) return;
  const std::unique_ptr<draw::Image> image = draw::Image::FromBitmap(bitmap);
  if (image == nullptr) return;
  if (FModel == pmGDI) {
    const double left = std::nearbyint(x), top = std::nearbyint(y);
    FGraphics->DrawImage(*image, {left, top, std::nearbyint(x + width) - left, std::nearbyint(y + height) - top},
                         draw::Sampling::kNearest);
    return;
  }
  SetImageQuality();
  FGraphics->DrawImage(*image, {x, y, width, height}, FSampling);
  SetVectorQuality();
}

void TPDFPicasso::DrawAnyImagePoints(const draw::Image& image, draw::Point upperLeft, draw::Point upperRight,
                                     draw::Point lowerLeft, const draw::ColorKey* key, bool sharp) {
  if (FModel != pmGDIPlus) return;
  SetImageQuality();
  const auto shift = [&](draw::Point p) { return draw::Point{p.x + FPixelShift, p.y + FPixelShift}; };
  FGraphics->DrawImage(image, shift(upperLeft), shift(upperRight), shift(lowerLeft),
                       sharp ? draw::Sampling::kNearest : FSampling, key);
  SetVectorQuality();
}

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
  std::unique_ptr<draw::Image> keyed, masked;
  if (masking.ColorKey != nullptr) {
    keyed = image.WithColorKey(*masking.ColorKey);
    if (keyed == nullptr) return;
    source = keyed.get();
  }
  const uint8_t opacity = OpacityByte(FFillAlpha);
  if (masking.SoftMask != nullptr || opacity < 255) {
    masked = source->Masked(masking.SoftMask, opacity);
    if (masked == nullptr) return;
    source = masked.get();
  }
  DrawAnyImagePoints(*source, upperLeft, upperRight, lowerLeft, nullptr, masking.Sharp);
}

void TPDFPicasso::FillMask(const draw::Mask& mask, const draw::Matrix& maskToDevice, bool sharp) {
  if (FModel != pmGDIPlus) return;
  const std::optional<draw::Brush> brush = MakeBrush(FFillPattern, FFillColor, FFillAlpha);
  if (!brush) return;
  const double w = mask.width(), h = mask.height();
  const auto corner = [&](double u, double v) {
    const draw::Point p = maskToDevice.Map({u, v});
    return draw::Point{p.x + FPixelShift, p.y + FPixelShift};
  };
  std::optional<draw::ClipRegion> saved;
  if (!EnterGradientBand(FFillPattern ? &*FFillPattern : nullptr, saved)) return;
  SetImageQuality();
  FGraphics->FillMask(mask, corner(0, 0), corner(w, 0), corner(0, h), *brush,
                      sharp ? draw::Sampling::kNearest : FSampling);
  SetVectorQuality();
  if (saved) FGraphics->SetClip(*saved);
}

}  // namespace quarvel::render
