// The DeviceN colour space.
#include "render/colour_devicen.h"

#include <cstdio>

namespace quarvel::render {

using namespace quarvel::pdf;

namespace {

constexpr size_t kMaxCachedResults = 1000;

}  // namespace

bool TPDFDeviceNColorSpace::LoadFromArray(TPDFArray* array, TBytesView /*resName*/) {
  if (array == nullptr) return false;
  // Builds the display list: names Cyan and Spot give "[Cyan,Spot]". When element 1 is no array,
  // the list stays "[]" with zero components and loading still succeeds.
  TBytes joined(1, '[');
  FComponentCount = 0;
  if (const auto* names = PDFCast<TPDFArray>(FAccess.Resolve(array->GetItem(1)))) {
    FComponentCount = names->GetCount();
    for (TPDFObject* name : names->Items()) {
      if (joined.size() > 1) joined += ',';
      joined += FAccess.Name(name);
    }
  }
  joined += ']';
  FColorNames = std::move(joined);
  LoadAlternate(array, false);
  // Cached colours came from the previous alternate space and tint, so a reload must drop them.
  FResultCache.clear();
  return true;
}

TColorRef TPDFDeviceNColorSpace::GetColor(std::span<const double> values) {
  if (values.size() != 1) {
    FResultColor = Compose(values);
    return FResultColor;
  }
  char key[512];  // room for the longest double in fixed notation
  // Values that print alike share a result: 0.1231 and 0.1234 both give the key "0.123 ", and the
  // first one composed serves both.
  std::snprintf(key, sizeof key, "%.3f ", values[0]);
  if (const auto found = FResultCache.find(key); found != FResultCache.end()) {
    FResultColor = found->second;
    return FResultColor;
  }
  FResultColor = Compose(values);
  // A full map is emptied whole, so the 1001st distinct value ends up as its only entry.
  if (FResultCache.size() >= kMaxCachedResults) FResultCache.clear();
  FResultCache.emplace(key, FResultColor);
  return FResultColor;
}

}  // namespace quarvel::render
