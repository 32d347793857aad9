// TPDFRendererCore: colour-space operands to colour-space keys, and the
// cache of colour-space objects behind the keys.
#include "base/limits.h"
#include "render/colour_space.h"
#include "render/interp_tokens.h"
#include "render/renderer_core.h"

namespace quarvel::render {

using namespace quarvel::pdf;

namespace {

const char* DeviceKey(TPDFColorFamily family) {
  switch (family) {
    case cfDeviceGray: return "DeviceGray";
    case cfDeviceRGB: return "DeviceRGB";
    case cfDeviceCMYK: return "DeviceCMYK";
    default: return nullptr;
  }
}

}  // namespace

std::string TPDFRendererCore::ResolveColorSpace(TPDFDictionary* resources, TBytesView operand) {
  if (operand == "/DeviceRGB" || operand == "/DeviceGray" || operand == "/DeviceCMYK" || operand == "/Pattern") {
    return std::string(operand.substr(1));
  }
  const TBytes name = ContentName(operand);
  TPDFDictionary* spaces = resources != nullptr ? TPDFObjectAccess::DictionaryOf(FAccess.Entry(resources, "ColorSpace")) : nullptr;
  return KeyForSpace(spaces != nullptr ? FAccess.Entry(spaces, name) : nullptr, name, 0);
}

std::string TPDFRendererCore::KeyForSpace(TPDFObject* space, TBytesView resName, int depth) {
  space = FAccess.Resolve(space);
  if (PDFCast<TPDFName>(space) != nullptr) {
    const TBytes value = FAccess.Name(space);
    if (value == "DeviceRGB" || value == "DeviceGray" || value == "DeviceCMYK" || value == "Pattern") return value;
    return "DeviceRGB";
  }
  auto* array = PDFCast<TPDFArray>(space);
  if (array == nullptr) return "DeviceRGB";
  const TBytes family = FAccess.Name(array->GetItem(0));
  if (family == "ICCBased") {
    // Painted in the device family its Alternate, else its N, names.
    const TPDFColorSpaceInfo info = DescribeColorSpace(array, FAccess);
    if (const char* key = DeviceKey(info.DeviceFamily)) return key;
    return "DeviceRGB";
  }
  if (family == "Separation" || family == "DeviceN" || family == "Indexed" || family == "Lab") {
    return KeyForArray(array, family, resName);
  }
  if (family == "CalGray") return "DeviceGray";
  if (family == "DeviceGray" || family == "DeviceRGB" || family == "DeviceCMYK") return family;
  if (family == "Pattern") {
    // The base space of uncoloured patterns, as a key of its own.
    TPDFObject* base = array->GetItem(1);
    if (base == nullptr || depth >= limits::kMaxColorSpaceNesting) return "Pattern";
    return "Pattern[" + KeyForSpace(base, {}, depth + 1) + "]";
  }
  return "DeviceRGB";
}

std::string TPDFRendererCore::KeyForArray(TPDFArray* array, TBytesView family, TBytesView resName) {
  // One object per colour-space array: the same space set again reuses it.
  const auto found = FColorSpaceIndex.find(array);
  size_t index;
  if (found != FColorSpaceIndex.end()) {
    index = found->second;
  } else {
    TPDFColorSpaceObject object;
    if (family == "Separation") {
      auto space = std::make_unique<TPDFSeparationColorSpace>(&FColorManager, FAccess);
      space->LoadFromArray(array, resName);
      object = std::move(space);
    } else if (family == "DeviceN") {
      auto space = std::make_unique<TPDFDeviceNColorSpace>(&FColorManager, FAccess);
      space->LoadFromArray(array, resName);
      object = std::move(space);
    } else if (family == "Indexed") {
      auto space = std::make_unique<TPDFIndexedColorSpace>(FAccess);
      space->LoadFromArray(array);
      object = std::move(space);
    } else {
      auto space = std::make_unique<TPDFLabColorSpace>(FAccess);
      space->LoadFromArray(array);
      object = std::move(space);
    }
    index = FColorSpaces.size();
    FColorSpaces.push_back(std::move(object));
    FColorSpaceIndex.emplace(array, index);
  }
  return std::string(family) + std::to_string(kHandleBase + static_cast<int64_t>(index));
}

TPDFColorSpaceObject* TPDFRendererCore::ColorSpaceByHandle(int64_t handle) {
  if (handle < kHandleBase) return nullptr;
  const auto index = static_cast<uint64_t>(handle - kHandleBase);
  if (index >= FColorSpaces.size()) return nullptr;
  return &FColorSpaces[static_cast<size_t>(index)];
}

}  // namespace quarvel::render
