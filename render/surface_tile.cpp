// TPDFPicasso: the tile images of tiling patterns, tinted for uncoloured
// patterns.
#include <cstdint>
#include <cstring>

#include "base/limits.h"
#include "render/pattern.h"
#include "render/surface.h"

namespace quarvel::render {

// Patterns whose paint type is not 2 get their own tile back uncopied; for the rest a tinted copy
// is built and kept per pattern and tint. Null means there was no tile or no image could be
// created.
std::shared_ptr<const draw::Image> TPDFPicasso::TileImage(const TKexPattern& pattern, TColorRef tint,
                                                          double deviceScale) {
  std::shared_ptr<const draw::Image> source = pattern.GetTile(deviceScale);
  if (source == nullptr) return nullptr;
  if (pattern.GetPaintType() != 2) return source;

  // An uncoloured cell is a stencil: its coverage painted in the tint.
  const auto key = std::make_pair(&pattern, tint);
  auto found = FTiles.find(key);
  // The key leaves out deviceScale, so an entry counts only while its source is still the very
  // tile just fetched; otherwise it is rebuilt and overwritten below.
  if (found != FTiles.end() && found->second.Source.lock() == source) return found->second.Image;
  std::unique_ptr<draw::Image> image = draw::Image::Create(source->width(), source->height());
  if (image == nullptr) return nullptr;
  for (int y = 0; y < image->height(); ++y) {
    const uint8_t* from = source->Row(y);
    uint8_t* px = image->Row(y);
    for (int x = 0; x < image->width(); ++x, px += 4, from += 4) {
      const unsigned alpha = from[3];
      // Colour is stored multiplied by coverage, rounded to nearest: tint 200 at alpha 128 gives
      // (25600 + 127) / 255 = 100.
      px[0] = static_cast<uint8_t>((BlueOf(tint) * alpha + 127) / 255);
      px[1] = static_cast<uint8_t>((GreenOf(tint) * alpha + 127) / 255);
      px[2] = static_cast<uint8_t>((RedOf(tint) * alpha + 127) / 255);
      px[3] = static_cast<uint8_t>(alpha);
    }
  }
  const int64_t bytes = int64_t(image->width()) * image->height() * draw::Image::kBytesPerPixel;
  if (FTileBytes + bytes > limits::kMaxTileCacheBytes) {
    // Tiles in use are held by their brushes.
    FTiles.clear();
    FTileBytes = 0;
  }
  TTile& tile = FTiles[key];
  // Overwriting a stale entry adds only the difference: 400 bytes replaced by 900 adds 500.
  FTileBytes += bytes - tile.Bytes;
  tile.Bytes = bytes;
  tile.Source = source;
  tile.Image = std::shared_ptr<const draw::Image>(std::move(image));
  return tile.Image;
}

}  // namespace quarvel::render
