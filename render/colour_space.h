// What a colour space object is: its family, its number of components and
// the space its colours are painted in when no colour management applies.
// The interpreter and the image decoder use this to pick a conversion.
#pragma once

#include <span>
#include <string_view>

#include "render/colour_manager.h"
#include "render/object_access.h"

namespace quarvel::render {

enum TPDFColorFamily {
  cfUnknown,
  cfDeviceGray,
  cfDeviceRGB,
  cfDeviceCMYK,
  cfCalGray,
  cfCalRGB,
  cfLab,
  cfICCBased,
  cfIndexed,
  cfSeparation,
  cfDeviceN,
  cfPattern,
};

struct TPDFColorSpaceInfo {
  TPDFColorFamily Family = cfUnknown;
  // Operands of one colour: 1 for Indexed and Separation, the colorants of
  // DeviceN, N of an ICC profile, those of the base of a Pattern space (0
  // without one).
  int Components = 0;
  // The family colours are painted in without colour management: Gray, RGB
  // or CMYK for the device and CIE-based spaces (an ICC profile by its
  // Alternate, else by N), Lab for Lab; the family itself for Indexed,
  // Separation, DeviceN and Pattern.
  TPDFColorFamily DeviceFamily = cfUnknown;
  // Indexed: the base's painting family; Pattern: that of its base, if any.
  TPDFColorFamily BaseFamily = cfUnknown;
  pdf::TPDFArray* Array = nullptr;     // the array form, when the space is one
  pdf::TPDFStream* Profile = nullptr;  // ICCBased: the profile stream
};

// Describes a colour space name or array (references resolved). The
// abbreviations of inline images (G, RGB, CMYK, I) are accepted.
TPDFColorSpaceInfo DescribeColorSpace(pdf::TPDFObject* space, const TPDFObjectAccess& access);

// The PDF name of a family ("DeviceRGB", "ICCBased", ...); empty for
// cfUnknown.
std::string_view ColorFamilyName(TPDFColorFamily family);

// A colour of a device family (Gray, RGB or CMYK) as a colour reference;
// missing components count as 0, and other families give black.
TColorRef DeviceColorToRef(TPDFColorFamily family, std::span<const double> components,
                           const TPDFColorManager& manager);

}  // namespace quarvel::render
