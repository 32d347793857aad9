// The Indexed colour space: a palette over a grey, RGB or CMYK base (device,
// CIE-based or ICC-based).
#pragma once

#include <cstdint>

#include "render/colour_manager.h"
#include "render/colour_space.h"
#include "render/object_access.h"

namespace quarvel::render {

class TPDFIndexedColorSpace {
 public:
  explicit TPDFIndexedColorSpace(TPDFObjectAccess access = {}) : FAccess(std::move(access)) {}

  // [/Indexed base hival lookup]: false unless the array has four elements.
  // The lookup is a stream (decoded) or a string, taken whole.
  bool LoadFromArray(pdf::TPDFArray* array);

  // The palette entry of the index's low byte, at most hival. The base is
  // taken by the family it paints in: grey bases take one byte, RGB three,
  // CMYK four; bytes beyond the end of a short table read as 0. Any other
  // base gives white.
  TColorRef GetColor(int32_t index, const TPDFColorManager& manager) const;

  // The base space's name (the first name of an array base).
  const pdf::TBytes& GetBaseColorSpace() const { return FBaseColorSpace; }
  int32_t GetHiVal() const { return FHiVal; }
  const pdf::TBytes& GetColorTable() const { return FColorTable; }

 private:
  uint8_t TableByte(int64_t position) const;

  TPDFObjectAccess FAccess;
  pdf::TBytes FBaseColorSpace;
  TPDFColorFamily FBaseFamily = cfUnknown;  // the family the base paints in
  int32_t FHiVal = 0;
  pdf::TBytes FColorTable;
};

}  // namespace quarvel::render
