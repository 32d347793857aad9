// What the drawing device's calls take besides coordinates: a pattern as
// paint, how an image is masked, and the parameters of a transparency
// group with its soft mask. Everything here is borrowed by the call that
// receives it.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/draw/color.h"
#include "platform/draw/geometry.h"
#include "render/colour_types.h"
#include "render/surface_settings.h"

namespace quarvel::draw {
class Image;
class Mask;
}  // namespace quarvel::draw

namespace quarvel::render {

class TKexPattern;

// A pattern as a brush source: the pattern and the matrix from its
// pattern space to device pixels.
struct TPDFPatternPaint {
  const TKexPattern* Pattern = nullptr;
  draw::Matrix PatternToDevice;
};

// What keeps parts of an image from being painted; both may be set.
struct TPDFImageMasking {
  // Coverage stretched over the image (an SMask, or an explicit Mask
  // image as 0 and 255).
  const draw::Mask* SoftMask = nullptr;
  // Pixels whose colour lies in the range are left out (colour-key
  // masking).
  const draw::ColorKey* ColorKey = nullptr;
  // Sample the nearest pixel whatever the settings say: strongly enlarged
  // images keep their pixels square.
  bool Sharp = false;
};

// Which part of the soft mask's rendered content gives the coverage.
enum TPDFSoftMaskType : uint8_t { smAlpha = 0, smLuminosity = 1 };

// The soft mask of a group: its content rendered onto a transparent image
// in device pixels, image pixel (0, 0) lying on device pixel (X, Y).
// Beyond the image nothing of the group shows.
struct TPDFSoftMask {
  TPDFSoftMaskType Type = smAlpha;
  const draw::Image* Source = nullptr;
  // The coverage made already (Type, Source and Backdrop then unused),
  // mask pixel (0, 0) lying on device pixel (X, Y).
  const draw::Mask* Coverage = nullptr;
  // With Coverage: its value beyond its edges.
  uint8_t Outside = 0;
  int32_t X = 0;
  int32_t Y = 0;
  // Luminosity masks: the colour the content is composited over first.
  TColorRef Backdrop = kColorBlack;
};

struct TPDFGroupParams {
  bool Isolated = false;
  bool Knockout = false;
  TPDFBlendMode BlendMode = bmNormal;
  // The opacity the finished group is put down with.
  double Alpha = 1.0;
  std::optional<TPDFSoftMask> SoftMask = std::nullopt;
};

}  // namespace quarvel::render
