/*
 * Gives pixel access to a bitmap whose memory and drawing surface belong to a PixelStore. Both
 * factories pass a finished store to the private constructor, and the accessors then use it
 * unchecked. Row holds the check on y that the pixel and packed-row calls rely on, while Fill
 * writes the store's memory directly.
 */
#include "platform/draw/bitmap.h"

#include <bit>
#include <cstring>

#include "platform/draw/cairo_util.h"

namespace quarvel::draw {

// The back end keeps a pixel as one native 32-bit word 0xXXRRGGBB; only on
// a little-endian machine is that the blue, green, red byte order that
// readers of the rows rely on.
static_assert(std::endian::native == std::endian::little);

Bitmap::Bitmap(std::unique_ptr<internal::PixelStore> store) : store_(std::move(store)) {}

// Defined here because the header only declares PixelStore, and the unique_ptr needs the full type
// to delete it.
Bitmap::~Bitmap() = default;

std::unique_ptr<Bitmap> Bitmap::Create(int width, int height) {
  auto store = internal::PixelStore::Create(CAIRO_FORMAT_RGB24, width, height, internal::PixelUse::Page);
  if (store == nullptr) return nullptr;
  return std::unique_ptr<Bitmap>(new Bitmap(std::move(store)));
}

// Zeroed ARGB32 memory is already fully transparent, so nothing has to be cleared.
std::unique_ptr<Bitmap> Bitmap::CreateTransparent(int width, int height) {
  auto store = internal::PixelStore::Create(CAIRO_FORMAT_ARGB32, width, height);
  if (store == nullptr) return nullptr;
  return std::unique_ptr<Bitmap>(new Bitmap(std::move(store)));
}

int Bitmap::width() const { return store_->width(); }
int Bitmap::height() const { return store_->height(); }
ptrdiff_t Bitmap::stride() const { return store_->stride(); }
cairo_surface_t* Bitmap::surface() const { return store_->surface(); }

uint8_t* Bitmap::Row(int y) {
  if (y < 0 || y >= height()) return nullptr;
  return store_->data() + y * stride();
}

const uint8_t* Bitmap::Row(int y) const { return const_cast<Bitmap*>(this)->Row(y); }

void Bitmap::ReadRow24(int y, uint8_t* bgr) const {
  const uint8_t* row = Row(y);
  if (row == nullptr) return;
  for (int x = 0; x < width(); ++x, row += kBytesPerPixel, bgr += 3) std::memcpy(bgr, row, 3);
}

void Bitmap::WriteRow24(int y, const uint8_t* bgr) {
  uint8_t* row = Row(y);
  if (row == nullptr) return;
  for (int x = 0; x < width(); ++x, row += kBytesPerPixel, bgr += 3) {
    std::memcpy(row, bgr, 3);
    // In a transparent bitmap this byte is the alpha, so a written pixel becomes opaque there.
    row[3] = 0xFF;
  }
}

Argb Bitmap::Pixel(int x, int y) const {
  const uint8_t* row = Row(y);
  if (row == nullptr || x < 0 || x >= width()) return kBlack;
  const uint8_t* p = row + x * kBytesPerPixel;
  return MakeRgb(p[2], p[1], p[0]);
}

// The colour 0x00112233 becomes the word 0xFF112233, kept as bytes 33 22 11 FF, which Pixel reads
// back as red 11, green 22, blue 33.
void Bitmap::SetPixel(int x, int y, Argb color) {
  uint8_t* row = Row(y);
  if (row == nullptr || x < 0 || x >= width()) return;
  const uint32_t word = color | 0xFF000000u;
  std::memcpy(row + x * kBytesPerPixel, &word, kBytesPerPixel);
}

void Bitmap::Fill(Argb color) {
  const uint32_t word = color | 0xFF000000u;
  const int w = width(), h = height();
  // With a width but no rows, the code below would still write a first row that the store does not
  // have.
  if (w == 0 || h == 0) return;
  uint8_t* const data = store_->data();
  const size_t row_bytes = size_t(w) * kBytesPerPixel;
  // The first row pixel by pixel, the others copied from it; a colour of
  // four equal bytes (white, say) fills the whole store at once.
  if ((word & 0xFF) == (word >> 24) && ((word >> 8) & 0xFF) == (word >> 24) && ((word >> 16) & 0xFF) == (word >> 24)) {
    // The top byte was set to FF above, so only white gets here; the fill covers stride() bytes a
    // row, padding included.
    std::memset(data, int(word & 0xFF), size_t(stride()) * size_t(h));
    return;
  }
  for (size_t x = 0; x < row_bytes; x += kBytesPerPixel) std::memcpy(data + x, &word, kBytesPerPixel);
  for (int y = 1; y < h; ++y) std::memcpy(data + size_t(y) * size_t(stride()), data, row_bytes);
}

// Copies width() pixels a row, fourth byte included, into a new RGB24 store.
std::unique_ptr<Bitmap> Bitmap::Clone() const {
  std::unique_ptr<Bitmap> copy = Create(width(), height());
  if (copy == nullptr) return nullptr;
  for (int y = 0; y < height(); ++y)
    std::memcpy(copy->Row(y), Row(y), size_t(width()) * kBytesPerPixel);
  return copy;
}

}  // namespace quarvel::draw
