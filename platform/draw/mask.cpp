/*
 * Builds coverage masks from paths, packed bits or images and stores them one byte per pixel in an
 * A8 PixelStore. The factories all allocate through Create, which starts with nothing covered, and
 * then fill the rows, either through cairo or byte by byte. Rows may be padded, so the code
 * reaches each one through Row instead of assuming width bytes between them.
 */
#include "platform/draw/mask.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/draw/cairo_util.h"
#include "platform/draw/image.h"
#include "platform/draw/path.h"
#include "platform/draw/replay.h"

namespace quarvel::draw {

Mask::Mask(std::unique_ptr<internal::PixelStore> store) : store_(std::move(store)) {}

Mask::~Mask() = default;

std::unique_ptr<Mask> Mask::FromPath(const Path& path, int width, int height, bool antialias) {
  std::unique_ptr<Mask> mask = Create(width, height);
  // A path with a non-finite point yields a mask that covers nothing; nullptr is kept for a
  // refused size.
  if (mask == nullptr || !path.valid()) return mask;
  cairo_t* cr = cairo_create(mask->surface());
  cairo_set_antialias(cr, internal::Antialias(antialias));
  cairo_set_fill_rule(cr, internal::Rule(path.fill_rule()));
  internal::SetPath(cr, path);
  // An A8 surface stores alpha alone, so opaque black writes full coverage of 255.
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  cairo_fill(cr);
  cairo_destroy(cr);
  // Drawing has to be flushed before the bytes are read directly through Row.
  cairo_surface_flush(mask->surface());
  return mask;
}

std::unique_ptr<Mask> Mask::Create(int width, int height) {
  auto store = internal::PixelStore::Create(CAIRO_FORMAT_A8, width, height);
  if (store == nullptr) return nullptr;
  return std::unique_ptr<Mask>(new Mask(std::move(store)));
}

std::unique_ptr<Mask> Mask::FromBits(std::span<const uint8_t> bits, int width, int height, bool set_bit_covers) {
  if (width < 0 || height < 0) return nullptr;
  const size_t row_bytes = (size_t(width) + 7) / 8;
  // Dividing instead of multiplying height by row_bytes avoids overflow. At width 10 a row takes 2
  // bytes, so 7 bytes hold 3 full rows and a height of 4 is refused. The first test keeps width 0
  // from dividing by zero.
  if (row_bytes > 0 && bits.size() / row_bytes < size_t(height)) return nullptr;
  std::unique_ptr<Mask> mask = Create(width, height);
  if (mask == nullptr) return nullptr;
  for (int y = 0; y < height; ++y) {
    const uint8_t* from = bits.data() + size_t(y) * row_bytes;
    uint8_t* to = mask->Row(y);
    for (int x = 0; x < width; ++x) {
      // Pixel 10 is in byte 1, shifted right by 7 - 2 = 5, which makes it the third bit from the
      // top.
      const bool set = (from[x / 8] >> (7 - x % 8)) & 1;
      to[x] = set == set_bit_covers ? 255 : 0;
    }
  }
  return mask;
}

std::unique_ptr<Mask> Mask::FromAlpha(const Image& image) {
  std::unique_ptr<Mask> mask = Create(image.width(), image.height());
  if (mask == nullptr) return nullptr;
  for (int y = 0; y < image.height(); ++y) {
    const uint8_t* from = image.Row(y);
    uint8_t* to = mask->Row(y);
    for (int x = 0; x < image.width(); ++x) to[x] = from[x * Image::kBytesPerPixel + 3];
  }
  return mask;
}

std::unique_ptr<Mask> Mask::FromLuminosity(const Image& image, Argb backdrop) {
  std::unique_ptr<Mask> mask = Create(image.width(), image.height());
  if (mask == nullptr) return nullptr;
  for (int y = 0; y < image.height(); ++y) {
    const uint8_t* p = image.Row(y);
    uint8_t* to = mask->Row(y);
    for (int x = 0; x < image.width(); ++x, p += Image::kBytesPerPixel) {
      // Premultiplied colour over the opaque backdrop.
      const double rest = (255 - p[3]) / 255.0;
      // The stored colour is already multiplied by its alpha, so just the backdrop is scaled, by
      // what the alpha leaves over. A fully transparent pixel therefore takes the backdrop's
      // luminosity.
      const double b = p[0] + BlueOf(backdrop) * rest;
      const double g = p[1] + GreenOf(backdrop) * rest;
      const double r = p[2] + RedOf(backdrop) * rest;
      // Opaque full green gives 0.59 * 255 = 150.45, stored as 150. The clamp covers pixels whose
      // colour bytes exceed their alpha, which could sum to more than 255.
      to[x] = uint8_t(std::lround(std::clamp(0.30 * r + 0.59 * g + 0.11 * b, 0.0, 255.0)));
    }
  }
  return mask;
}

int Mask::width() const { return store_->width(); }
int Mask::height() const { return store_->height(); }
ptrdiff_t Mask::stride() const { return store_->stride(); }
cairo_surface_t* Mask::surface() const { return store_->surface(); }

uint8_t* Mask::Row(int y) {
  if (y < 0 || y >= height()) return nullptr;
  return store_->data() + y * stride();
}

const uint8_t* Mask::Row(int y) const { return const_cast<Mask*>(this)->Row(y); }

uint8_t Mask::At(int x, int y) const {
  const uint8_t* row = Row(y);
  return row == nullptr || x < 0 || x >= width() ? 0 : row[x];
}

// Writes outside the mask are dropped, matching At, which reads 0 there.
void Mask::Set(int x, int y, uint8_t coverage) {
  uint8_t* row = Row(y);
  if (row != nullptr && x >= 0 && x < width()) row[x] = coverage;
}

std::unique_ptr<Mask> Mask::Faded(uint8_t opacity) const {
  std::unique_ptr<Mask> copy = Create(width(), height());
  if (copy == nullptr) return nullptr;
  for (int y = 0; y < height(); ++y) {
    const uint8_t* from = Row(y);
    uint8_t* to = copy->Row(y);
    // Rounds to nearest: coverage 200 at opacity 128 becomes 100, and opacity 255 leaves each
    // value as it was.
    for (int x = 0; x < width(); ++x) to[x] = uint8_t((from[x] * opacity + 127) / 255);
  }
  return copy;
}

}  // namespace quarvel::draw
