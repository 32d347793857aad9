// An image to draw with: colour and alpha, four bytes a pixel (B, G, R, A,
// the colour premultiplied by alpha), rows top-down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/draw/color.h"

typedef struct _cairo_surface cairo_surface_t;

namespace quarvel::draw {

namespace internal {
class PixelStore;
}

class Bitmap;
class Mask;

class Image {
 public:
  static constexpr int kBytesPerPixel = 4;

  // Fully transparent; nullptr under the same rules as Bitmap::Create.
  static std::unique_ptr<Image> Create(int width, int height);
  // An opaque copy of the bitmap.
  static std::unique_ptr<Image> FromBitmap(const Bitmap& bitmap);
  // The pixels of a bitmap made by Bitmap::CreateTransparent, taken over
  // without a copy (they are already laid out as an image's); nullptr for
  // any other bitmap.
  static std::unique_ptr<Image> TakeTransparent(std::unique_ptr<Bitmap> bitmap);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  int width() const;
  int height() const;
  ptrdiff_t stride() const;

  // Premultiplied B, G, R, A; nullptr when y is outside the image.
  uint8_t* Row(int y);
  const uint8_t* Row(int y) const;

  // Straight-alpha colour; transparent outside the image.
  Argb Pixel(int x, int y) const;
  void SetPixel(int x, int y, Argb color);

  // A copy in which every pixel the key matches is transparent.
  std::unique_ptr<Image> WithColorKey(const ColorKey& key) const;
  // A copy with every pixel's coverage multiplied by the mask's (when
  // given) and by opacity / 255. The mask is stretched over the image; when
  // their sizes differ the copy takes the larger of the two on each side,
  // each pixel taking the image and mask pixels it falls on. nullptr when
  // that size is refused.
  std::unique_ptr<Image> Masked(const Mask* mask, uint8_t opacity) const;
  // A smaller copy, each pixel the average of the pixels it covers;
  // nullptr unless 1 <= new size <= size on both sides.
  std::unique_ptr<Image> Reduced(int new_width, int new_height) const;

  cairo_surface_t* surface() const;

 private:
  explicit Image(std::unique_ptr<internal::PixelStore> store);

  std::unique_ptr<internal::PixelStore> store_;
};

}  // namespace quarvel::draw
