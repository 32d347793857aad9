// TPDFPicasso: tile images of tiling patterns, read back from the BMP data
// the cell was rendered into.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "base/limits.h"
#include "render/pattern.h"
#include "render/surface.h"

namespace quarvel::render {

namespace {

uint32_t Le32(const pdf::TBytes& data, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(data[at + static_cast<size_t>(i)]);
  return value;
}

uint16_t Le16(const pdf::TBytes& data, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(data[at]) | (static_cast<uint8_t>(data[at + 1]) << 8));
}

}  // namespace

pdf::TBytes EncodeTileBmp(const draw::Image& image) {
  const auto width = static_cast<uint32_t>(image.width());
  const auto height = static_cast<uint32_t>(image.height());
  const uint32_t dataSize = width * height * 4;
  pdf::TBytes out(draw::kBmpHeaderSize, '\0');
  const auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, static_cast<uint32_t>(draw::kBmpHeaderSize) + dataSize);
  put32(10, static_cast<uint32_t>(draw::kBmpHeaderSize));
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  out[26] = 1;   // planes
  out[28] = 32;  // bits a pixel
  put32(34, dataSize);
  out.reserve(out.size() + dataSize);
  for (int y = image.height() - 1; y >= 0; --y) {
    out.append(reinterpret_cast<const char*>(image.Row(y)), width * 4);
  }
  return out;
}

std::unique_ptr<draw::Image> DecodeTileBmp(const pdf::TBytes& data) {
  if (data.size() < draw::kBmpHeaderSize || data[0] != 'B' || data[1] != 'M') return nullptr;
  const uint32_t offset = Le32(data, 10);
  const auto width = static_cast<int32_t>(Le32(data, 18));
  const auto rawHeight = static_cast<int32_t>(Le32(data, 22));
  const uint16_t bits = Le16(data, 28);
  if ((bits != 24 && bits != 32) || Le32(data, 30) != 0 || width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) {
    return nullptr;
  }
  const bool bottomUp = rawHeight > 0;
  const int32_t height = bottomUp ? rawHeight : -rawHeight;
  std::unique_ptr<draw::Image> image = draw::Image::Create(width, height);
  if (image == nullptr) return nullptr;
  const size_t bytes = bits / 8;
  const size_t stride = (static_cast<size_t>(width) * bytes + 3) & ~size_t(3);
  if (offset > data.size() || (data.size() - offset) / stride < static_cast<size_t>(height)) return nullptr;
  for (int32_t y = 0; y < height; ++y) {
    const size_t row = offset + stride * static_cast<size_t>(bottomUp ? height - 1 - y : y);
    const auto* src = reinterpret_cast<const uint8_t*>(data.data() + row);
    uint8_t* dst = image->Row(y);
    for (int32_t x = 0; x < width; ++x, src += bytes, dst += 4) {
      const uint8_t alpha = bytes == 4 ? src[3] : 255;
      // Premultiplied colour never exceeds its alpha.
      dst[0] = std::min(src[0], alpha);
      dst[1] = std::min(src[1], alpha);
      dst[2] = std::min(src[2], alpha);
      dst[3] = alpha;
    }
  }
  return image;
}

const draw::Image* TPDFPicasso::TileImage(const TKexPattern& pattern, TColorRef tint) {
  const bool uncoloured = pattern.GetPaintType() == 2;
  const auto key = std::make_pair(&pattern, uncoloured ? tint : TColorRef{0});
  const pdf::TBytes& data = pattern.GetTileImageData();
  auto found = FTiles.find(key);
  if (found != FTiles.end() && found->second.Data == data.data()) return found->second.Image.get();
  std::unique_ptr<draw::Image> image = DecodeTileBmp(data);
  if (image != nullptr && uncoloured) {
    // An uncoloured cell is a stencil: its coverage painted in the tint.
    for (int y = 0; y < image->height(); ++y) {
      uint8_t* px = image->Row(y);
      for (int x = 0; x < image->width(); ++x, px += 4) {
        const unsigned alpha = px[3];
        px[0] = static_cast<uint8_t>((BlueOf(tint) * alpha + 127) / 255);
        px[1] = static_cast<uint8_t>((GreenOf(tint) * alpha + 127) / 255);
        px[2] = static_cast<uint8_t>((RedOf(tint) * alpha + 127) / 255);
      }
    }
  }
  const int64_t bytes = image != nullptr ? int64_t(image->width()) * image->height() * draw::Image::kBytesPerPixel : 0;
  if (FTileBytes + bytes > limits::kMaxTileCacheBytes) {
    // Only fills use tiles, each at once: no earlier tile is still in use.
    FTiles.clear();
    FTileBytes = 0;
  }
  TTile& tile = FTiles[key];
  FTileBytes += bytes - tile.Bytes;
  tile.Bytes = bytes;
  tile.Data = data.data();
  tile.Image = std::move(image);
  return tile.Image.get();
}

}  // namespace quarvel::render
