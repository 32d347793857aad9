// TPDFPicasso: transparency groups.
#include "render/surface.h"

#include "base/limits.h"

namespace quarvel::render {

namespace {

draw::BlendMode ToBlend(TPDFBlendMode mode) {
  static constexpr draw::BlendMode kModes[] = {
      draw::BlendMode::kNormal,     draw::BlendMode::kMultiply,   draw::BlendMode::kScreen,
      draw::BlendMode::kOverlay,    draw::BlendMode::kDarken,     draw::BlendMode::kLighten,
      draw::BlendMode::kColorDodge, draw::BlendMode::kColorBurn,  draw::BlendMode::kHardLight,
      draw::BlendMode::kSoftLight,  draw::BlendMode::kDifference, draw::BlendMode::kExclusion,
      draw::BlendMode::kHue,        draw::BlendMode::kSaturation, draw::BlendMode::kColor,
      draw::BlendMode::kLuminosity,
  };
  return mode < std::size(kModes) ? kModes[mode] : draw::BlendMode::kNormal;
}

}  // namespace

void TPDFPicasso::BeginGroup(const TPDFGroupParams& params) {
  if (FModel != pmGDIPlus) return;
  std::unique_ptr<draw::Mask> mask;
  // Groups past the limit get no layer of their own (the drawing layer
  // draws them straight through), so their masks are not built either.
  if (params.SoftMask && params.SoftMask->Source != nullptr && FGroupMasks.size() < limits::kMaxOpenGroups) {
    const TPDFSoftMask& soft = *params.SoftMask;
    const TColorRef b = soft.Backdrop;
    mask = soft.Type == smLuminosity
               ? draw::Mask::FromLuminosity(*soft.Source, draw::MakeRgb(RedOf(b), GreenOf(b), BlueOf(b)))
               : draw::Mask::FromAlpha(*soft.Source);
  }
  draw::GroupStyle style;
  style.isolated = params.Isolated;
  style.knockout = params.Knockout;
  style.blend = ToBlend(params.BlendMode);
  style.opacity = params.Alpha;
  style.soft_mask = mask.get();
  if (params.SoftMask) {
    style.mask_x = params.SoftMask->X;
    style.mask_y = params.SoftMask->Y;
  }
  FGraphics->BeginGroup(style);
  FGroupMasks.push_back(std::move(mask));
}

void TPDFPicasso::EndGroup() {
  if (FModel != pmGDIPlus || FGroupMasks.empty()) return;
  FGraphics->EndGroup();
  FGroupMasks.pop_back();
}

}  // namespace quarvel::render
