// TPDFPicasso: transparency groups.
#include "render/surface.h"

#include <cmath>

#include "base/limits.h"

namespace quarvel::render {

namespace {

// The mode's number is the index into kModes, so the table must stay in the order of
// TPDFBlendMode: 1 gives kMultiply, 15 kLuminosity, and 16 or more falls back to kNormal.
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

void TPDFPicasso::SetBlendMode(TPDFBlendMode mode) {
  // Kept as well as passed on, because EnterMaskedPaint hands it to the layer it opens.
  FBlendMode = mode;
  if (FModel == pmGDIPlus) FGraphics->SetBlendMode(ToBlend(mode));
}

void TPDFPicasso::SetSoftMask(std::optional<TPDFSoftMask> mask) {
  // A mask without Coverage counts as no mask, so a set FSoftMask has a Coverage that
  // EnterMaskedPaint can use unchecked.
  if (mask && mask->Coverage == nullptr) mask.reset();
  FSoftMask = mask;
}

std::optional<draw::Rect> TPDFPicasso::ClipBounds() const {
  if (FModel != pmGDIPlus) return std::nullopt;
  return FGraphics->VisibleClipBounds();
}

// Opens a layer that carries the soft mask. True means LeaveMaskedPaint must follow; false means
// nothing was changed and the caller paints directly.
bool TPDFPicasso::EnterMaskedPaint(const std::optional<draw::Rect>& bounds) {
  if (FModel != pmGDIPlus || !FSoftMask) return false;
  // Saved before the clip is narrowed below, so that LeaveMaskedPaint can bring back the wider
  // one.
  FMaskedClips.push_back(FGraphics->GetClip());
  // The layer covers the clip's extent: the operation's bounds, a pixel
  // wider for anti-aliasing, keep it small.
  if (bounds && std::isfinite(bounds->x) && std::isfinite(bounds->y) && std::isfinite(bounds->width) &&
      std::isfinite(bounds->height)) {
    // Bounds at 10, 20 of size 30 x 40 become 9, 19 of size 32 x 42. With missing or non-finite
    // bounds the clip stays as it is.
    draw::Path box;
    box.AddRect({bounds->x - 1, bounds->y - 1, bounds->width + 2, bounds->height + 2});
    FGraphics->IntersectClip(box);
  }
  draw::GroupStyle style;
  style.isolated = true;
  style.blend = ToBlend(FBlendMode);
  style.soft_mask = FSoftMask->Coverage;
  style.mask_x = FSoftMask->X;
  style.mask_y = FSoftMask->Y;
  style.mask_outside = FSoftMask->Outside;
  FGraphics->BeginGroup(style);
  return true;
}

void TPDFPicasso::LeaveMaskedPaint() {
  if (FMaskedClips.empty()) return;
  // The layer is closed while the narrowed clip still holds; only then does the earlier clip
  // return.
  FGraphics->EndGroup();
  FGraphics->SetClip(FMaskedClips.back());
  FMaskedClips.pop_back();
}

void TPDFPicasso::BeginGroup(const TPDFGroupParams& params) {
  if (FModel != pmGDIPlus) return;
  std::unique_ptr<draw::Mask> mask;
  // A ready Coverage wins over Source, and is borrowed rather than stored in FGroupMasks.
  const draw::Mask* coverage = params.SoftMask ? params.SoftMask->Coverage : nullptr;
  // Groups past the limit get no layer of their own (the drawing layer
  // draws them straight through), so their masks are not built either.
  if (coverage == nullptr && params.SoftMask && params.SoftMask->Source != nullptr &&
      FGroupMasks.size() < limits::kMaxOpenGroups) {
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
  // The raw pointer stays good after the move into FGroupMasks below, since moving a unique_ptr
  // does not move the mask.
  style.soft_mask = coverage != nullptr ? coverage : mask.get();
  if (params.SoftMask) {
    style.mask_x = params.SoftMask->X;
    style.mask_y = params.SoftMask->Y;
    if (coverage != nullptr) style.mask_outside = params.SoftMask->Outside;
  }
  FGraphics->BeginGroup(style);
  // Pushed even when null: the stack's size is the number of open groups, which EndGroup relies
  // on.
  FGroupMasks.push_back(std::move(mask));
}

void TPDFPicasso::EndGroup() {
  if (FModel != pmGDIPlus || FGroupMasks.empty()) return;
  // The group ends before its mask is freed, as the style given to BeginGroup points at it.
  FGraphics->EndGroup();
  FGroupMasks.pop_back();
}

}  // namespace quarvel::render
