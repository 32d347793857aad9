// TKexPattern: tiling patterns.
#include <algorithm>
#include <cmath>

#include "platform/draw/image.h"
#include "render/pattern.h"

namespace quarvel::render {

using namespace quarvel::pdf;

namespace {

// Reads a tiling pattern's box and steps from its dictionary and produces its tile image on demand
// under a shared memory budget. SetUpTiling must accept the dictionary before a renderer can be
// attached; GetTile then calls that renderer on first use and keeps the image. The budget orders
// kept tiles from least to most recently used and drops from the old end when their bytes pass its
// limit, after which GetTile renders again.
int64_t TileBytes(const draw::Image& image) {
  return int64_t(image.width()) * image.height() * draw::Image::kBytesPerPixel;
}

}  // namespace

void TKexPattern::SetUpTiling(TPDFDictionary* dict) {
  FTilingType = FAccess.Integer(dict->FindValueByKeyName("TilingType"), 0);
  if (FTilingType < 1 || FTilingType > 3) return;
  FPaintType = FAccess.Integer(dict->FindValueByKeyName("PaintType"), 0);
  const auto box = FAccess.ExactNumbers(dict->FindValueByKeyName("BBox"), 4);
  if (!box) return;
  FBBox = {std::min((*box)[0], (*box)[2]), std::min((*box)[1], (*box)[3]), std::max((*box)[0], (*box)[2]),
           std::max((*box)[1], (*box)[3])};
  const double width = FBBox[2] - FBBox[0];
  const double height = FBBox[3] - FBBox[1];
  FXStep = FAccess.Number(dict->FindValueByKeyName("XStep")).value_or(width);
  FYStep = FAccess.Number(dict->FindValueByKeyName("YStep")).value_or(height);
  // An empty cell or a zero or unbounded step gives no tile to repeat.
  if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) return;
  if (FXStep == 0 || FYStep == 0 || !std::isfinite(FXStep) || !std::isfinite(FYStep)) return;
  // Set last, so a dictionary refused above does not get this type here.
  FPatternType = pkTileImage;
}

TKexTileCell TKexPattern::GetTileCell() const {
  if (FPatternType != pkTileImage) return {};
  // Only the size of a step counts: a box 10 wide gives a cell 8 wide with a step of -8, and 10
  // wide with a step of 12.
  return {FBBox[0], FBBox[1], std::min(FBBox[2] - FBBox[0], std::fabs(FXStep)),
          std::min(FBBox[3] - FBBox[1], std::fabs(FYStep))};
}

TKexPattern::~TKexPattern() {
  // The budget holds this pattern's bare address, so its entry must go before the object does.
  if (FTileBudget != nullptr) FTileBudget->Forget(*this);
}

void TKexPattern::SetTileRenderer(TKexTileRenderEvent render, TKexTileBudget* budget) {
  if (FPatternType != pkTileImage || FStream == nullptr || !render) return;
  if (FTileBudget != nullptr) FTileBudget->Forget(*this);
  FTile.reset();
  FTileDeviceScale.reset();
  FRenderTile = std::move(render);
  FTileBudget = budget;
}

bool TKexPattern::RenderTile(const TKexTileRenderEvent& render, TKexTileBudget* budget) {
  if (FPatternType != pkTileImage || FStream == nullptr || !render) return false;
  SetTileRenderer(render, budget);
  return GetTile() != nullptr;
}

std::shared_ptr<const draw::Image> TKexPattern::GetTile(double deviceScale) const {
  if (FTile != nullptr) {
    if (FTileBudget != nullptr) FTileBudget->Used(*this);
    return FTile;
  }
  if (!FRenderTile) return nullptr;
  // First use, or let go for the budget: the same content over the same
  // cell gives the same image again.
  if (!FTileDeviceScale) FTileDeviceScale = deviceScale;
  TKexTileCell cell = GetTileCell();
  // The first request fixes the scale: a tile first asked for at 2, dropped, then asked for at 5
  // is rendered at 2 again.
  cell.DeviceScale = *FTileDeviceScale;
  std::optional<TKexTileImage> image = FRenderTile(*this, cell);
  if (!image || image->Image == nullptr || !(image->Scale > 0) || !std::isfinite(image->Scale)) {
    // Makes a failure final: later calls return null without rendering until SetTileRenderer
    // attaches a renderer again.
    FRenderTile = nullptr;
    return nullptr;
  }
  FTile = std::move(image->Image);
  FTileScale = image->Scale;
  if (FTileBudget != nullptr) FTileBudget->Kept(*this, TileBytes(*FTile));
  return FTile;
}

void TKexTileBudget::Kept(const TKexPattern& pattern, int64_t bytes) {
  // Removes an earlier entry of the same pattern, whose bytes would otherwise count twice. With a
  // limit of 100, keeping 70 after another pattern's 60 makes 130, so the 60 is dropped.
  Forget(pattern);
  FPlaces[&pattern] = FOrder.emplace(FOrder.end(), &pattern, bytes);
  FBytes += bytes;
  // The newest tile stays even when it alone passes the limit: it is
  // about to be used.
  while (FBytes > FLimit && FOrder.front().first != &pattern) DropOldest();
}

void TKexTileBudget::MakeRoom(int64_t bytes) {
  while (!FOrder.empty() && FBytes + bytes > FLimit) DropOldest();
}

void TKexTileBudget::DropOldest() {
  // Copied, because both values are still needed after pop_front destroys the entry.
  const auto [oldest, size] = FOrder.front();
  FPlaces.erase(oldest);
  FOrder.pop_front();
  FBytes -= size;
  oldest->DropTile();
}

void TKexTileBudget::Used(const TKexPattern& pattern) {
  const auto place = FPlaces.find(&pattern);
  // Splicing moves the list node and keeps its iterator valid, so FPlaces needs no update.
  if (place != FPlaces.end()) FOrder.splice(FOrder.end(), FOrder, place->second);
}

void TKexTileBudget::Forget(const TKexPattern& pattern) {
  const auto place = FPlaces.find(&pattern);
  if (place == FPlaces.end()) return;
  FBytes -= place->second->second;
  FOrder.erase(place->second);
  FPlaces.erase(place);
}

}  // namespace quarvel::render
