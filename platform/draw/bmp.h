// A bitmap as the bytes of a BMP file: 24 bits a pixel, rows bottom-up and
// padded to four bytes, after a 14-byte file header and a 40-byte
// information header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarvel::draw {

class Bitmap;

inline constexpr size_t kBmpHeaderSize = 54;
// Byte offsets of the horizontal and vertical pixels per metre.
inline constexpr size_t kBmpXPelsPerMeterOffset = 38;
inline constexpr size_t kBmpYPelsPerMeterOffset = 42;

std::vector<uint8_t> EncodeBmp(const Bitmap& bitmap, int32_t pixels_per_metre = 0);

}  // namespace quarvel::draw
