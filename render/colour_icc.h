// ICC profiles of ICCBased spaces, applied with Little CMS: colours and
// pixel rows from the profile's space to sRGB. Colours set by operators do
// not go through here (an ICCBased space paints in its device family);
// images with an embedded profile do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "base/bytes.h"
#include "render/colour_types.h"

namespace quarvel::render {

class TPDFICCTransform {
 public:
  TPDFICCTransform(const TPDFICCTransform&) = delete;
  TPDFICCTransform& operator=(const TPDFICCTransform&) = delete;
  ~TPDFICCTransform();

  // A transform from a profile of a grey, RGB or CMYK space with
  // `components` channels (1, 3 or 4) to sRGB; nullptr when the data is no
  // usable profile or its space has another number of channels. The caller
  // then paints in the device family that N names.
  static std::unique_ptr<TPDFICCTransform> Create(pdf::TBytesView profile, int components);

  int GetComponents() const { return FComponents; }

  // pixelCount pixels of GetComponents() bytes each (0 = no colorant for
  // CMYK, as in PDF) into three bytes R, G, B each. Both buffers must hold
  // that many pixels.
  void TransformPixels(const uint8_t* source, uint8_t* rgb, size_t pixelCount) const;
  // One colour, components in 0-1 (missing ones count as 0).
  TPDFRGBColor TransformColor(std::span<const double> components) const;

 private:
  TPDFICCTransform() = default;

  int FComponents = 0;
  void* FTransform8 = nullptr;   // 8-bit channels in and out
  void* FTransform16 = nullptr;  // 16-bit channels in and out
};

}  // namespace quarvel::render
