// The page bitmap: opaque 24-bit colour kept four bytes a pixel, each pixel
// blue, green, red and one unused byte, rows top-down. Drawing goes through
// Graphics; readers and writers of pixels use the rows directly.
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

class Bitmap {
 public:
  static constexpr int kBytesPerPixel = 4;

  // A black bitmap, or nullptr when a side is negative or the size passes
  // the bitmap limits. Zero sides give an empty bitmap without rows.
  static std::unique_ptr<Bitmap> Create(int width, int height);
  // A fully transparent bitmap that keeps what is drawn on it with its
  // coverage: rows then hold premultiplied B, G, R and alpha, as an Image
  // does. Pixel() and the 24-bit row calls ignore the alpha.
  static std::unique_ptr<Bitmap> CreateTransparent(int width, int height);
  ~Bitmap();
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  int width() const;
  int height() const;
  // Bytes from the start of one row to the start of the next.
  ptrdiff_t stride() const;

  // Row y (0 at the top), width() pixels of B, G, R, unused; nullptr when
  // y is outside the bitmap.
  uint8_t* Row(int y);
  const uint8_t* Row(int y) const;

  // Packed three bytes a pixel, B, G, R: width() * 3 bytes.
  void ReadRow24(int y, uint8_t* bgr) const;
  void WriteRow24(int y, const uint8_t* bgr);

  // Opaque colour at (x, y); black outside the bitmap.
  Argb Pixel(int x, int y) const;
  // Alpha is ignored; nothing happens outside the bitmap.
  void SetPixel(int x, int y, Argb color);
  void Fill(Argb color);

  std::unique_ptr<Bitmap> Clone() const;

  // For the drawing layer.
  cairo_surface_t* surface() const;

 private:
  friend class Image;
  explicit Bitmap(std::unique_ptr<internal::PixelStore> store);

  friend class Image;  // takes over a transparent bitmap's pixels
  std::unique_ptr<internal::PixelStore> store_;
};

}  // namespace quarvel::draw
