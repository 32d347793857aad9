/*
 * Keeps pictures as premultiplied 32-bit pixels in a cairo-backed store and derives new pictures
 * from them. Copying operations get their result from Create, pass its null on, and fill it row by
 * row, leaving the source unchanged; TakeTransparent moves an existing store in instead. Colours
 * are straight only where single pixels are read, set or matched against a key; scaling and
 * averaging work on the stored bytes.
 */
#include "platform/draw/image.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/draw/bitmap.h"
#include "platform/draw/cairo_util.h"
#include "platform/draw/mask.h"

namespace quarvel::draw {

namespace {

uint8_t Premultiply(uint8_t c, uint8_t a) { return uint8_t((c * a + 127) / 255); }

// Undoes Premultiply up to rounding: 200 at alpha 128 is stored as 100 and comes back as (25500 +
// 64) / 128 = 199. Alpha 0 would divide by zero, and a colour byte above its alpha would wrap
// without the clamp.
uint8_t Unpremultiply(uint8_t c, uint8_t a) {
  return a == 0 ? 0 : uint8_t(std::min(255, (c * 255 + a / 2) / a));
}

Argb Unpremultiplied(const uint8_t* p) {
  return MakeArgb(p[3], Unpremultiply(p[2], p[3]), Unpremultiply(p[1], p[3]),
                  Unpremultiply(p[0], p[3]));
}

}  // namespace

Image::Image(std::unique_ptr<internal::PixelStore> store) : store_(std::move(store)) {}

// Defined here because unique_ptr needs the complete PixelStore to delete it, and the header only
// declares that type.
Image::~Image() = default;

std::unique_ptr<Image> Image::Create(int width, int height) {
  auto store = internal::PixelStore::Create(CAIRO_FORMAT_ARGB32, width, height);
  if (store == nullptr) return nullptr;
  return std::unique_ptr<Image>(new Image(std::move(store)));
}

std::unique_ptr<Image> Image::FromBitmap(const Bitmap& bitmap) {
  std::unique_ptr<Image> image = Create(bitmap.width(), bitmap.height());
  if (image == nullptr) return nullptr;
  for (int y = 0; y < bitmap.height(); ++y) {
    const uint8_t* from = bitmap.Row(y);
    uint8_t* to = image->Row(y);
    std::memcpy(to, from, size_t(bitmap.width()) * kBytesPerPixel);
    // The colour bytes stay as stored, so a partly transparent bitmap comes out as if laid over
    // black.
    for (int x = 0; x < bitmap.width(); ++x) to[x * kBytesPerPixel + 3] = 0xFF;
  }
  return image;
}

std::unique_ptr<Image> Image::TakeTransparent(std::unique_ptr<Bitmap> bitmap) {
  // The bitmap is taken by value, so it is destroyed after a refusal too.
  if (bitmap == nullptr || bitmap->store_->format() != CAIRO_FORMAT_ARGB32) return nullptr;
  return std::unique_ptr<Image>(new Image(std::move(bitmap->store_)));
}

int Image::width() const { return store_->width(); }
int Image::height() const { return store_->height(); }
ptrdiff_t Image::stride() const { return store_->stride(); }
cairo_surface_t* Image::surface() const { return store_->surface(); }

uint8_t* Image::Row(int y) {
  if (y < 0 || y >= height()) return nullptr;
  return store_->data() + y * stride();
}

const uint8_t* Image::Row(int y) const { return const_cast<Image*>(this)->Row(y); }

Argb Image::Pixel(int x, int y) const {
  const uint8_t* row = Row(y);
  if (row == nullptr || x < 0 || x >= width()) return 0;
  return Unpremultiplied(row + x * kBytesPerPixel);
}

void Image::SetPixel(int x, int y, Argb color) {
  uint8_t* row = Row(y);
  if (row == nullptr || x < 0 || x >= width()) return;
  uint8_t* p = row + x * kBytesPerPixel;
  const uint8_t a = AlphaOf(color);
  p[0] = Premultiply(BlueOf(color), a);
  p[1] = Premultiply(GreenOf(color), a);
  p[2] = Premultiply(RedOf(color), a);
  p[3] = a;
}

// The key sees straight colours, so a translucent pixel is matched with the rounding of
// Unpremultiply in it.
std::unique_ptr<Image> Image::WithColorKey(const ColorKey& key) const {
  std::unique_ptr<Image> copy = Create(width(), height());
  if (copy == nullptr) return nullptr;
  for (int y = 0; y < height(); ++y) {
    const uint8_t* from = Row(y);
    uint8_t* to = copy->Row(y);
    std::memcpy(to, from, size_t(width()) * kBytesPerPixel);
    for (int x = 0; x < width(); ++x)
      if (key.Matches(Unpremultiplied(from + x * kBytesPerPixel)))
        std::memset(to + x * kBytesPerPixel, 0, kBytesPerPixel);
  }
  return copy;
}

std::unique_ptr<Image> Image::Masked(const Mask* mask, uint8_t opacity) const {
  const int w = mask != nullptr ? std::max(width(), mask->width()) : width();
  const int h = mask != nullptr ? std::max(height(), mask->height()) : height();
  std::unique_ptr<Image> out = Create(w, h);
  if (out == nullptr) return nullptr;
  // Column and row of a source of the given size under copy pixel i of n.
  const auto source = [](int i, int n, int size) { return int(int64_t(i) * size / n); };
  for (int y = 0; y < h; ++y) {
    // Rounding down keeps the index below the source size: 2 rows under 5 copy rows give 0, 0, 0,
    // 1, 1.
    const uint8_t* from = Row(source(y, h, height()));
    const uint8_t* cover = mask != nullptr ? mask->Row(source(y, h, mask->height())) : nullptr;
    uint8_t* to = out->Row(y);
    for (int x = 0; x < w; ++x) {
      unsigned scale = opacity;
      if (cover != nullptr) scale = (cover[source(x, w, mask->width())] * scale + 127) / 255;
      const uint8_t* p = from + source(x, w, width()) * kBytesPerPixel;
      // One factor for all four bytes keeps colour at or below alpha. Mask 128 at opacity 128
      // gives 64, which turns a byte of 200 into 50.
      for (int k = 0; k < kBytesPerPixel; ++k) to[x * kBytesPerPixel + k] = uint8_t((p[k] * scale + 127) / 255);
    }
  }
  return out;
}

std::unique_ptr<Image> Image::Reduced(int new_width, int new_height) const {
  // Refusing to enlarge gives every target pixel at least one source pixel, so the division by
  // count below cannot be by zero.
  if (new_width < 1 || new_height < 1 || new_width > width() || new_height > height())
    return nullptr;
  std::unique_ptr<Image> out = Create(new_width, new_height);
  if (out == nullptr) return nullptr;
  // Source columns [x0[i], x0[i + 1]) make target column i; rows likewise.
  auto edges = [](int from, int to) {
    std::vector<int> e(size_t(to) + 1);
    // 5 columns into 2 gives edges 0, 2, 5: bands of 2 and 3 columns without gap or overlap.
    for (int i = 0; i <= to; ++i) e[size_t(i)] = int(int64_t(i) * from / to);
    return e;
  };
  const std::vector<int> xs = edges(width(), new_width), ys = edges(height(), new_height);
  // Totals for one target row, cleared before the next. A large enough block of source pixels
  // would overflow 32 bits.
  std::vector<uint64_t> sums(size_t(new_width) * 4);
  for (int j = 0; j < new_height; ++j) {
    std::fill(sums.begin(), sums.end(), 0);
    for (int y = ys[size_t(j)]; y < ys[size_t(j) + 1]; ++y) {
      const uint8_t* row = Row(y);
      for (int i = 0; i < new_width; ++i)
        for (int x = xs[size_t(i)]; x < xs[size_t(i) + 1]; ++x)
          for (int k = 0; k < 4; ++k) sums[size_t(i) * 4 + k] += row[x * kBytesPerPixel + k];
    }
    uint8_t* to = out->Row(j);
    for (int i = 0; i < new_width; ++i) {
      const uint64_t count =
          uint64_t(xs[size_t(i) + 1] - xs[size_t(i)]) * uint64_t(ys[size_t(j) + 1] - ys[size_t(j)]);
      // Averaging premultiplied bytes weights colour by alpha: an opaque white and a transparent
      // pixel give (255 + 1) / 2 = 128 in all four bytes, half-covered white rather than grey.
      for (int k = 0; k < 4; ++k)
        to[i * kBytesPerPixel + k] = uint8_t((sums[size_t(i) * 4 + k] + count / 2) / count);
    }
  }
  return out;
}

}  // namespace quarvel::draw
