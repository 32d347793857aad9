// A coverage image: one byte a pixel, 0 leaves what lies below untouched
// and 255 paints fully, rows top-down. Stencil images, soft masks of
// images and the soft masks of groups are kept in this form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/draw/color.h"

typedef struct _cairo_surface cairo_surface_t;

namespace quarvel::draw {

namespace internal {
class PixelStore;
}

class Image;
class Path;

class Mask {
 public:
  // Nothing covered; nullptr under the same rules as Bitmap::Create.
  static std::unique_ptr<Mask> Create(int width, int height);
  // One bit a pixel, the most significant bit first, each row starting on
  // a new byte (the layout of stencil images). A pixel whose bit equals
  // set_bit_covers ? 1 : 0 is covered. nullptr when bits holds fewer rows
  // than height or the size is refused.
  static std::unique_ptr<Mask> FromBits(std::span<const uint8_t> bits, int width, int height,
                                        bool set_bit_covers);
  // The coverage of a filled path (in mask pixels), anti-aliased or not.
  static std::unique_ptr<Mask> FromPath(const Path& path, int width, int height, bool antialias);
  // The image's alpha.
  static std::unique_ptr<Mask> FromAlpha(const Image& image);
  // The luminosity of the image composited over an opaque backdrop colour:
  // 0.30 red + 0.59 green + 0.11 blue.
  static std::unique_ptr<Mask> FromLuminosity(const Image& image, Argb backdrop);
  ~Mask();
  Mask(const Mask&) = delete;
  Mask& operator=(const Mask&) = delete;

  int width() const;
  int height() const;
  ptrdiff_t stride() const;

  // width() coverage bytes; nullptr when y is outside the mask.
  uint8_t* Row(int y);
  const uint8_t* Row(int y) const;
  // 0 outside the mask.
  uint8_t At(int x, int y) const;
  void Set(int x, int y, uint8_t coverage);

  // A copy with every coverage scaled by opacity / 255.
  std::unique_ptr<Mask> Faded(uint8_t opacity) const;

  cairo_surface_t* surface() const;

 private:
  explicit Mask(std::unique_ptr<internal::PixelStore> store);

  std::unique_ptr<internal::PixelStore> store_;
};

}  // namespace quarvel::draw
