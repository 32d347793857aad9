// The Separation colour space: one colorant, painted through its alternate.
#pragma once

#include "render/colour_tint.h"

namespace quarvel::render {

class TPDFSeparationColorSpace final : public TPDFTintColorSpace {
 public:
  explicit TPDFSeparationColorSpace(TPDFColorManager* manager, TPDFObjectAccess access = {})
      : TPDFTintColorSpace(manager, std::move(access)) {}

  // [/Separation name alternate tintTransform]; resName is the resource
  // name the space was found under. False when array is not an array.
  bool LoadFromArray(pdf::TPDFArray* array, pdf::TBytesView resName = {});

  // The colour of a tint (also kept as GetResultColor).
  TColorRef GetColor(double tint);

  const pdf::TBytes& GetSeparationName() const { return FSeparationName; }
  const pdf::TBytes& GetResName() const { return FResName; }

 private:
  pdf::TBytes FSeparationName;
  pdf::TBytes FResName;
};

}  // namespace quarvel::render
