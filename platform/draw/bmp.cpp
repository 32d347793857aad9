/*
 * Lays out a bitmap as a BMP file in one zeroed buffer, so header fields that are not set and the
 * padding of rows stay 0. Numbers are stored low byte first by shifting, whatever the machine's
 * own order.
 */
#include "platform/draw/bmp.h"

#include <cstring>

#include "platform/draw/bitmap.h"

namespace quarvel::draw {

namespace {

void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

std::vector<uint8_t> EncodeBmp(const Bitmap& bitmap, int32_t pixels_per_metre) {
  const int width = bitmap.width(), height = bitmap.height();
  // Rounds up to a multiple of four: 5 pixels take 15 bytes, padded to 16.
  const size_t row_bytes = (size_t(width) * 3 + 3) & ~size_t(3);
  const size_t pixel_bytes = row_bytes * size_t(height);
  std::vector<uint8_t> out(kBmpHeaderSize + pixel_bytes, 0);
  uint8_t* h = out.data();
  h[0] = 'B';
  h[1] = 'M';
  Put32(h + 2, uint32_t(out.size()));
  Put32(h + 10, uint32_t(kBmpHeaderSize));
  Put32(h + 14, 40);
  Put32(h + 18, uint32_t(width));
  Put32(h + 22, uint32_t(height));  // positive: bottom-up rows
  Put16(h + 26, 1);                 // planes
  Put16(h + 28, 24);                // bits a pixel
  Put32(h + 30, 0);                 // uncompressed
  Put32(h + 34, uint32_t(pixel_bytes));
  Put32(h + kBmpXPelsPerMeterOffset, uint32_t(pixels_per_metre));
  Put32(h + kBmpYPelsPerMeterOffset, uint32_t(pixels_per_metre));
  // The top row goes last: with height 3, y = 0 lands at index 2.
  for (int y = 0; y < height; ++y)
    bitmap.ReadRow24(y, out.data() + kBmpHeaderSize + size_t(height - 1 - y) * row_bytes);
  return out;
}

}  // namespace quarvel::draw
