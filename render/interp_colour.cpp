// TPDFContentRun: colour spaces and colours.
#include <algorithm>
#include <cmath>
#include <variant>
#include <vector>

#include "base/limits.h"
#include "render/interp.h"

namespace quarvel::render {

using namespace quarvel::pdf;

namespace {

double Unit(double value) { return ClampNumber(value, 0.0, 1.0, 0.0); }

// The handle after a family prefix of a key, or -1.
int64_t HandleOf(const std::string& key, std::string_view family) {
  if (key.size() <= family.size() || key.size() > family.size() + 12 || key.compare(0, family.size(), family) != 0) {
    return -1;
  }
  int64_t handle = 0;
  for (size_t i = family.size(); i < key.size(); ++i) {
    if (key[i] < '0' || key[i] > '9') return -1;
    handle = handle * 10 + (key[i] - '0');
  }
  return handle;
}

template <class T>
T* SpaceOf(TPDFRendererCore& core, const std::string& key, std::string_view family) {
  TPDFColorSpaceObject* object = core.ColorSpaceByHandle(HandleOf(key, family));
  if (object == nullptr) return nullptr;
  auto* held = std::get_if<std::unique_ptr<T>>(object);
  return held != nullptr ? held->get() : nullptr;
}

}  // namespace

void TPDFContentRun::SetColorSpace(bool stroke) {
  std::string key = FCore.ResolveColorSpace(FResources, PopString());
  (stroke ? FState.StrokeColorSpace : FState.FillColorSpace) = std::move(key);
}

void TPDFContentRun::SetDeviceColor(bool stroke, const char* key) {
  (stroke ? FState.StrokeColorSpace : FState.FillColorSpace) = key;
  ApplyColor(stroke);
}

void TPDFContentRun::SetColorN(bool stroke) {
  std::string& key = stroke ? FState.StrokeColorSpace : FState.FillColorSpace;
  if (key.compare(0, 7, "Pattern") == 0) {
    const std::string name = ContentName(PopString());
    key = key.substr(0, key.find(':')) + ":" + name;
  }
  ApplyColor(stroke);
}

void TPDFContentRun::ApplyColor(bool stroke) {
  if (FState.Knockout || FD1) return;
  FSurface.SetBlendMode(FState.BlendMode);
  const std::string key = stroke ? FState.StrokeColorSpace : FState.FillColorSpace;
  if (key.compare(0, 7, "Pattern") == 0) {
    SetPatternColor(stroke, key);
    return;
  }
  TColorRef color = kColorBlack;
  if (!ComputeColor(key, stroke, color)) return;
  if (stroke) {
    FState.StrokeColor = color;
    FState.StrokePattern = nullptr;
  } else {
    FState.FillColor = color;
    FState.FillPattern = nullptr;
  }
}

bool TPDFContentRun::ComputeColor(const std::string& key, bool stroke, TColorRef& color) {
  TPDFSimpleColorManager& manager = FCore.ColorManager();
  if (key == "DeviceRGB") {
    const double b = PopNumber(), g = PopNumber(), r = PopNumber();
    color = manager.RGB2Color({r, g, b});
  } else if (key == "DeviceCMYK") {
    const double k = PopNumber(), y = PopNumber(), m = PopNumber(), c = PopNumber();
    color = manager.RGB2Color(manager.CMYK2RGB({c, m, y, k}));
    if (!stroke) FState.FillColorCMYK = {c, m, y, k};
  } else if (key == "DeviceGray") {
    // Grey goes straight to the channels, without colour management.
    const auto level = static_cast<uint8_t>(std::nearbyint(Unit(PopNumber()) * 255.0));
    color = MakeColorRef(level, level, level);
  } else if (auto* separation = SpaceOf<TPDFSeparationColorSpace>(FCore, key, "Separation")) {
    color = separation->GetColor(PopNumber());
  } else if (auto* deviceN = SpaceOf<TPDFDeviceNColorSpace>(FCore, key, "DeviceN")) {
    const int count = std::clamp(deviceN->GetComponentCount(), 0, limits::kMaxDeviceNColorants);
    std::vector<double> values(static_cast<size_t>(count));
    for (int i = count - 1; i >= 0; --i) values[static_cast<size_t>(i)] = PopNumber();
    color = deviceN->GetColor(values);
  } else if (auto* indexed = SpaceOf<TPDFIndexedColorSpace>(FCore, key, "Indexed")) {
    const double index = std::trunc(PopNumber());
    color = indexed->GetColor(static_cast<int32_t>(std::clamp(index, -2147483648.0, 2147483647.0)), manager);
  } else if (auto* lab = SpaceOf<TPDFLabColorSpace>(FCore, key, "Lab")) {
    const double b = PopNumber(), a = PopNumber(), l = PopNumber();
    color = lab->GetColor({l, a, b}, manager);
  } else {
    return false;
  }
  return true;
}

void TPDFContentRun::SetPatternColor(bool stroke, const std::string& key) {
  const size_t colon = key.find(':');
  const std::string name = colon == std::string::npos ? std::string() : key.substr(colon + 1);
  TKexPattern* pattern = name.empty() ? nullptr : FCore.LookupPattern(FResources, name, FSurface);
  TKexPattern*& slot = stroke ? FState.StrokePattern : FState.FillPattern;
  slot = pattern;
  (stroke ? FState.StrokePatternBase : FState.FillPatternBase) = FBaseMatrix;
  TColorRef& color = stroke ? FState.StrokeColor : FState.FillColor;
  if (pattern == nullptr) {
    color = kColorWhite;
    return;
  }
  // An uncoloured pattern is painted in the colour its operands give in
  // the base space; the colour becomes the state's colour.
  const size_t open = key.find('[');
  const size_t close = key.rfind(']', colon);
  if (pattern->GetPaintType() == 2 && open != std::string::npos && close != std::string::npos && close > open) {
    ComputeColor(key.substr(open + 1, close - open - 1), stroke, color);
  }
}

}  // namespace quarvel::render
