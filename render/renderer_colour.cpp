// TPDFRendererCore: colour-space operands to colour-space handles, and the
// caches behind the handles.
#include "base/limits.h"
#include "render/colour_space.h"
#include "render/interp_tokens.h"
#include "render/renderer_core.h"

namespace quarvel::render {

using namespace quarvel::pdf;

namespace {

// Turns colour-space operands into handles that are cheap to copy. ResolveColorSpace tries the
// built-in names, then the resources, and passes what it finds to HandleForSpace, which sends
// spaces with data of their own to HandleForArray. Handles point into FColorSpaces and
// FPatternBases, so they are valid only until those are cleared. What cannot be recognised falls
// back to DeviceRGB, so a caller gets a usable handle for bad input too.
TPDFColorSpaceHandle Device(TPDFColorFamily family) { return TPDFColorSpaceHandle{.Family = family}; }

// The handle of a device family or a pattern space without base, by name;
// nothing for other names.
std::optional<TPDFColorSpaceHandle> Named(TBytesView name) {
  if (name == "DeviceRGB") return Device(cfDeviceRGB);
  if (name == "DeviceGray") return Device(cfDeviceGray);
  if (name == "DeviceCMYK") return Device(cfDeviceCMYK);
  if (name == "Pattern") return Device(cfPattern);
  return std::nullopt;
}

}  // namespace

TPDFColorSpaceHandle TPDFRendererCore::ResolveColorSpace(TPDFDictionary* resources, TBytesView operand) {
  if (!operand.empty() && operand[0] == '/') {
    // The built-in names win over the resources: an entry called DeviceRGB in the ColorSpace
    // dictionary is not consulted for this operand.
    if (const auto named = Named(operand.substr(1))) return *named;
  }
  const TBytes name = ContentName(operand);
  TPDFDictionary* spaces = resources != nullptr ? TPDFObjectAccess::DictionaryOf(FAccess.Entry(resources, "ColorSpace")) : nullptr;
  TPDFObject* space = spaces != nullptr ? FAccess.Entry(spaces, name) : nullptr;
  if (space == nullptr) return Device(cfDeviceRGB);
  // The cache is keyed by the object, not the name, so two names leading to the same object share
  // one handle.
  const auto found = FResolvedSpaces.find(space);
  if (found != FResolvedSpaces.end()) return found->second;
  const TPDFColorSpaceHandle handle = HandleForSpace(space, name, 0);
  FResolvedSpaces.emplace(space, handle);
  return handle;
}

TPDFColorSpaceHandle TPDFRendererCore::HandleForSpace(TPDFObject* space, TBytesView resName, int depth) {
  space = FAccess.Resolve(space);
  if (PDFCast<TPDFName>(space) != nullptr) return Named(FAccess.Name(space)).value_or(Device(cfDeviceRGB));
  auto* array = PDFCast<TPDFArray>(space);
  if (array == nullptr) return Device(cfDeviceRGB);
  const TBytes family = FAccess.Name(array->GetItem(0));
  if (family == "ICCBased") {
    // Painted in the device family its Alternate, else its N, names.
    const TPDFColorSpaceInfo info = DescribeColorSpace(array, FAccess);
    if (info.DeviceFamily == cfDeviceGray || info.DeviceFamily == cfDeviceRGB || info.DeviceFamily == cfDeviceCMYK) {
      return Device(info.DeviceFamily);
    }
    return Device(cfDeviceRGB);
  }
  if (family == "Separation" || family == "DeviceN" || family == "Indexed" || family == "Lab") {
    return HandleForArray(array, family, resName);
  }
  if (family == "CalGray") return Device(cfDeviceGray);
  // Named knows these three families, so the optional it returns holds a value here.
  if (family == "DeviceGray" || family == "DeviceRGB" || family == "DeviceCMYK") return *Named(family);
  if (family == "Pattern") {
    // The base space of uncoloured patterns, kept beside the handle.
    TPDFObject* base = array->GetItem(1);
    // The depth limit ends the recursion for a pattern space that leads back to itself as its
    // base.
    if (base == nullptr || depth >= limits::kMaxColorSpaceNesting) return Device(cfPattern);
    // The recursive call finishes before push_back runs, so bases added by inner levels come
    // earlier and back() is the base of this level. A deque keeps their addresses when it grows,
    // which a vector would not.
    FPatternBases.push_back(HandleForSpace(base, {}, depth + 1));
    return TPDFColorSpaceHandle{.Family = cfPattern, .Base = &FPatternBases.back()};
  }
  return Device(cfDeviceRGB);
}

TPDFColorSpaceHandle TPDFRendererCore::HandleForArray(TPDFArray* array, TBytesView family, TBytesView resName) {
  // One object per colour-space array: the same space set again reuses it.
  TPDFColorSpaceObject*& object = FColorSpaceIndex[array];
  // A new array gets a null entry from the map's operator[]. Since object is a reference to that
  // entry, the assignments below also fill the index.
  if (object == nullptr) {
    if (family == "Separation") {
      auto space = std::make_unique<TPDFSeparationColorSpace>(&FColorManager, FAccess);
      space->LoadFromArray(array, resName);
      object = &FColorSpaces.emplace_back(std::move(space));
    } else if (family == "DeviceN") {
      auto space = std::make_unique<TPDFDeviceNColorSpace>(&FColorManager, FAccess);
      space->LoadFromArray(array, resName);
      object = &FColorSpaces.emplace_back(std::move(space));
    } else if (family == "Indexed") {
      auto space = std::make_unique<TPDFIndexedColorSpace>(FAccess);
      space->LoadFromArray(array);
      object = &FColorSpaces.emplace_back(std::move(space));
    } else {
      auto space = std::make_unique<TPDFLabColorSpace>(FAccess);
      space->LoadFromArray(array);
      object = &FColorSpaces.emplace_back(std::move(space));
    }
  }
  // Worked out apart from the creation above, so a space found in the index gets its family as
  // well. HandleForSpace passes in just four families, which leaves Lab for the last case.
  const TPDFColorFamily kind = family == "Separation" ? cfSeparation
                               : family == "DeviceN"  ? cfDeviceN
                               : family == "Indexed"  ? cfIndexed
                                                      : cfLab;
  return TPDFColorSpaceHandle{.Family = kind, .Object = object};
}

}  // namespace quarvel::render
