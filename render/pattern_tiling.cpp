// TKexPattern: tiling patterns.
#include <algorithm>
#include <cmath>

#include "render/pattern.h"

namespace quarvel::render {

using namespace quarvel::pdf;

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
  FPatternType = pkTileImage;
}

TKexTileCell TKexPattern::GetTileCell() const {
  if (FPatternType != pkTileImage) return {};
  return {FBBox[0], FBBox[1], std::min(FBBox[2] - FBBox[0], std::fabs(FXStep)),
          std::min(FBBox[3] - FBBox[1], std::fabs(FYStep))};
}

bool TKexPattern::RenderTile(const TKexTileRenderEvent& render) {
  if (FPatternType != pkTileImage || FStream == nullptr || !render) return false;
  std::optional<TKexTileImage> image = render(*this, GetTileCell());
  if (!image || image->Data.empty() || !(image->Scale > 0) || !std::isfinite(image->Scale)) return false;
  FTileImageData = std::move(image->Data);
  FTileScale = image->Scale;
  return true;
}

}  // namespace quarvel::render
