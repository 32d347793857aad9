// Transparency groups: how what is drawn inside a group is put onto what
// lay below it.
#pragma once

#include <cstdint>

namespace quarvel::draw {

class Mask;

// How a group's colours combine with the colours below them.
enum class BlendMode : uint8_t {
  kNormal, kMultiply, kScreen, kOverlay, kDarken, kLighten, kColorDodge, kColorBurn,
  kHardLight, kSoftLight, kDifference, kExclusion, kHue, kSaturation, kColor, kLuminosity,
};

struct GroupStyle {
  // An isolated group is drawn on a layer of its own that starts
  // transparent. A group that is not isolated and is put down plainly
  // (normal blending, opaque, no mask, no knockout) is drawn straight onto
  // what lies below, which gives the same pixels; any other group gets a
  // layer of its own.
  bool isolated = true;
  // In a knockout group each drawing replaces what earlier drawings of the
  // group left where it covers, instead of being composited over them.
  bool knockout = false;
  BlendMode blend = BlendMode::kNormal;
  // 0 to 1; the whole layer is put down at this opacity.
  double opacity = 1;
  // When set, the layer shows through the mask: mask pixel (x, y) covers
  // bitmap pixel (x + mask_x, y + mask_y), and beyond the mask's edges the
  // layer shows at mask_outside. Borrowed until the group ends.
  const Mask* soft_mask = nullptr;
  int mask_x = 0;
  int mask_y = 0;
  // The coverage the mask has beyond its edges (0: the layer does not show
  // there).
  uint8_t mask_outside = 0;
};

}  // namespace quarvel::draw
