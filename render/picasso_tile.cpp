// TPDFPicasso: tile images of tiling patterns, read back from the BMP data
// the cell was rendered into.
#include <climits>
#include <cstdint>

#include "render/pattern.h"
#include "render/picasso.h"

namespace quarvel::render {

namespace {

// Decodes uncompressed 24-bit BMP data into opaque images and caches one per pattern. TileImage
// calls DecodeTileBmp when a pattern has no entry or its data pointer has changed. The two readers
// assemble little-endian fields byte by byte without a bounds check, so DecodeTileBmp compares the
// size with the header size before it uses them.
uint32_t Le32(const pdf::TBytes& data, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(data[at + static_cast<size_t>(i)]);
  return value;
}

uint16_t Le16(const pdf::TBytes& data, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(data[at]) | (static_cast<uint8_t>(data[at + 1]) << 8));
}

}  // namespace

std::unique_ptr<draw::Image> DecodeTileBmp(const pdf::TBytes& data) {
  if (data.size() < draw::kBmpHeaderSize || data[0] != 'B' || data[1] != 'M') return nullptr;
  const uint32_t offset = Le32(data, 10);
  const auto width = static_cast<int32_t>(Le32(data, 18));
  const auto rawHeight = static_cast<int32_t>(Le32(data, 22));
  // INT32_MIN is refused because its negation, needed below for top-down images, does not fit an
  // int32_t.
  if (Le16(data, 28) != 24 || Le32(data, 30) != 0 || width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) {
    return nullptr;
  }
  const bool bottomUp = rawHeight > 0;
  const int32_t height = bottomUp ? rawHeight : -rawHeight;
  std::unique_ptr<draw::Image> image = draw::Image::Create(width, height);
  if (image == nullptr) return nullptr;
  // BMP rows are padded to a multiple of four bytes: width 5 needs 15 bytes and takes 16.
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
  // The offset is checked first so that the subtraction cannot wrap, and dividing by the stride
  // avoids a product that could overflow.
  if (offset > data.size() || (data.size() - offset) / stride < static_cast<size_t>(height)) return nullptr;
  for (int32_t y = 0; y < height; ++y) {
    const size_t row = offset + stride * static_cast<size_t>(bottomUp ? height - 1 - y : y);
    const auto* src = reinterpret_cast<const uint8_t*>(data.data() + row);
    uint8_t* dst = image->Row(y);
    for (int32_t x = 0; x < width; ++x, src += 3, dst += 4) {
      dst[0] = src[0];
      dst[1] = src[1];
      dst[2] = src[2];
      dst[3] = 255;
    }
  }
  return image;
}

const draw::Image* TPDFPicasso::TileImage(const TKexPattern& pattern) {
  const pdf::TBytes& data = pattern.GetTileImageData();
  auto found = FTiles.find(&pattern);
  if (found != FTiles.end() && found->second.first == data.data()) return found->second.second.get();
  std::unique_ptr<draw::Image> image = DecodeTileBmp(data);
  const draw::Image* result = image.get();
  // A failed decode is stored as nullptr too, so it is not repeated while the data pointer stays
  // the same. The map owns the image; callers get a borrowed pointer.
  FTiles[&pattern] = {data.data(), std::move(image)};
  return result;
}

}  // namespace quarvel::render
