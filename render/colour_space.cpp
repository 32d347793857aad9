// Describing colour space objects.
#include "render/colour_space.h"

#include "base/limits.h"

namespace quarvel::render {

using namespace quarvel::pdf;

namespace {

// Works out what a colour space object is by walking it: Describe looks its name up in kFamilies,
// fills in the component count and painting family, and calls itself one level deeper for an
// Alternate or a base. A space that cannot be understood comes back as a default info, with no
// partial fields. DeviceColorToRef is a separate, later step that turns components of a device
// family into a colour.
struct TFamilyName {
  std::string_view Name;
  TPDFColorFamily Family;
};

// Order matters: ColorFamilyName returns the first entry of a family, so the full names must stand
// before the abbreviations. With "G" ahead of "DeviceGray" it would return "G".
constexpr TFamilyName kFamilies[] = {
    {"DeviceGray", cfDeviceGray}, {"DeviceRGB", cfDeviceRGB},   {"DeviceCMYK", cfDeviceCMYK},
    {"CalGray", cfCalGray},       {"CalRGB", cfCalRGB},         {"Lab", cfLab},
    {"ICCBased", cfICCBased},     {"Indexed", cfIndexed},       {"Separation", cfSeparation},
    {"DeviceN", cfDeviceN},       {"Pattern", cfPattern},       {"G", cfDeviceGray},
    {"RGB", cfDeviceRGB},         {"CMYK", cfDeviceCMYK},       {"I", cfIndexed},
};

TPDFColorFamily FamilyOf(TBytesView name) {
  for (const TFamilyName& entry : kFamilies) {
    if (entry.Name == name) return entry.Family;
  }
  return cfUnknown;
}

TPDFColorSpaceInfo Describe(TPDFObject* space, const TPDFObjectAccess& access, int depth);

// Needs info.Array to be set. When there is no profile dictionary the count stays 0, which
// Describe then turns into cfUnknown.
void DescribeICC(TPDFColorSpaceInfo& info, const TPDFObjectAccess& access, int depth) {
  info.Profile = PDFCast<TPDFStream>(access.Resolve(info.Array->GetItem(1)));
  const TPDFDictionary* dict = info.Profile != nullptr ? info.Profile->GetDictionary() : nullptr;
  if (dict == nullptr) return;
  const int32_t n = access.Integer(dict->FindValueByKeyName("N"), 0);
  if (TPDFObject* alternate = access.Entry(dict, "Alternate")) {
    const TPDFColorSpaceInfo inner = Describe(alternate, access, depth + 1);
    info.DeviceFamily = inner.DeviceFamily;
    info.Components = inner.Components;
  }
  // A usable N replaces the count taken from the Alternate, but decides the family only when the
  // Alternate gave none: N = 4 without an Alternate gives cfDeviceCMYK.
  if (n == 1 || n == 3 || n == 4) {
    info.Components = n;
    if (info.DeviceFamily == cfUnknown) info.DeviceFamily = n == 1 ? cfDeviceGray : n == 3 ? cfDeviceRGB : cfDeviceCMYK;
  }
}

TPDFColorSpaceInfo Describe(TPDFObject* space, const TPDFObjectAccess& access, int depth) {
  TPDFColorSpaceInfo info;
  // Bounds the recursion, which a space that names itself as its base would otherwise keep going.
  if (depth > limits::kMaxColorSpaceNesting) return info;
  space = access.Resolve(space);
  info.Array = PDFCast<TPDFArray>(space);
  // A bare name and an array that starts with it are looked up alike, so /DeviceRGB and
  // [/DeviceRGB] get the same family.
  info.Family = FamilyOf(access.Name(info.Array != nullptr ? info.Array->GetItem(0) : space));
  switch (info.Family) {
    case cfDeviceGray:
    case cfCalGray:
      info.Components = 1;
      info.DeviceFamily = cfDeviceGray;
      break;
    case cfDeviceRGB:
    case cfCalRGB:
      info.Components = 3;
      info.DeviceFamily = cfDeviceRGB;
      break;
    case cfDeviceCMYK:
      info.Components = 4;
      info.DeviceFamily = cfDeviceCMYK;
      break;
    case cfLab:
      info.Components = 3;
      info.DeviceFamily = cfLab;
      break;
    case cfICCBased:
      if (info.Array != nullptr) DescribeICC(info, access, depth);
      break;
    case cfIndexed:
      info.Components = 1;
      info.DeviceFamily = cfIndexed;
      // Only the base's family is kept: a colour here is one index, however many components the
      // base has.
      if (info.Array != nullptr) info.BaseFamily = Describe(info.Array->GetItem(1), access, depth + 1).DeviceFamily;
      break;
    case cfSeparation:
      info.Components = 1;
      info.DeviceFamily = cfSeparation;
      break;
    case cfDeviceN:
      info.DeviceFamily = cfDeviceN;
      if (info.Array != nullptr) {
        if (const auto* names = PDFCast<TPDFArray>(access.Resolve(info.Array->GetItem(1)))) {
          info.Components = names->GetCount();
        }
      }
      break;
    case cfPattern:
      info.DeviceFamily = cfPattern;
      if (info.Array != nullptr && info.Array->GetCount() >= 2) {
        const TPDFColorSpaceInfo base = Describe(info.Array->GetItem(1), access, depth + 1);
        info.Components = base.Components;
        info.BaseFamily = base.DeviceFamily;
      }
      break;
    case cfUnknown:
      break;
  }
  // A count of 0 means the space could not be read, except for Pattern, which has none without a
  // base, and DeviceN, which keeps its family even when its names are no array.
  if (info.Components == 0 && info.Family != cfPattern && info.Family != cfDeviceN) info.Family = cfUnknown;
  // Clears Array and Profile as well, so an unknown space carries no pointers.
  if (info.Family == cfUnknown) info = TPDFColorSpaceInfo{};
  return info;
}

}  // namespace

TPDFColorSpaceInfo DescribeColorSpace(TPDFObject* space, const TPDFObjectAccess& access) {
  return Describe(space, access, 0);
}

std::string_view ColorFamilyName(TPDFColorFamily family) {
  for (const TFamilyName& entry : kFamilies) {
    if (entry.Family == family) return entry.Name;
  }
  return {};
}

TColorRef DeviceColorToRef(TPDFColorFamily family, std::span<const double> components,
                           const TPDFColorManager& manager) {
  const auto at = [&](size_t i) { return i < components.size() ? components[i] : 0.0; };
  switch (family) {
    case cfDeviceGray:
      return manager.RGB2Color({at(0), at(0), at(0)});
    case cfDeviceRGB:
      return manager.RGB2Color({at(0), at(1), at(2)});
    case cfDeviceCMYK:
      return manager.RGB2Color(manager.CMYK2RGB({at(0), at(1), at(2), at(3)}));
    default:
      return kColorBlack;
  }
}

}  // namespace quarvel::render
