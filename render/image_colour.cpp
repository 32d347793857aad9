// TPDFImageColour: image samples to pixels through the image's colour
// space and Decode array.
#include "render/image_colour.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/limits.h"
#include "render/colour_indexed.h"
#include "render/renderer_core.h"

namespace quarvel::render {

using namespace quarvel::pdf;

namespace {

uint32_t FromColorRef(TColorRef c) {
  return 0xFF000000u | (uint32_t(RedOf(c)) << 16) | (uint32_t(GreenOf(c)) << 8) | BlueOf(c);
}

uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) { return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b; }

uint8_t ToByte(double v) { return static_cast<uint8_t>(std::nearbyint(std::clamp(v, 0.0, 1.0) * 255.0)); }

// Converted colours remembered per image; past this the memory starts
// afresh (photographs have more colours than is worth keeping).
constexpr size_t kMaxRememberedColours = size_t(1) << 16;

// A name listed here goes to DescribeColorSpace as it stands, even when the ColorSpace resources
// hold an entry of the same name.
bool IsDeviceName(TBytesView name) {
  static constexpr std::string_view kNames[] = {"DeviceGray", "DeviceRGB", "DeviceCMYK", "G",       "RGB",
                                                "CMYK",       "CalGray",   "CalRGB",     "Indexed", "I",
                                                "Pattern"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

}  // namespace

// Settles FKind and FComponents from the colour space, fills FPalette or keeps the converter that
// kind needs, then builds the tables. A failed Init may leave some members set; InitDevice can
// follow it, since it overwrites the kind, the component count and FIndexed.
bool TPDFImageColour::Init(TPDFRendererCore& core, TPDFObject* space, TPDFDictionary* resources,
                           int bitsPerComponent, std::string& error) {
  FCore = &core;
  FBits = bitsPerComponent;
  const TPDFObjectAccess& access = core.Access();
  TPDFObject* object = access.Resolve(space);
  // A name that is no family names a colour-space resource (inline images
  // do this); one level is followed.
  if (auto* name = PDFCast<TPDFName>(object); name != nullptr && resources != nullptr &&
                                                 !IsDeviceName(name->GetValue())) {
    if (auto* spaces = PDFCast<TPDFDictionary>(access.Entry(resources, "ColorSpace"))) {
      if (TPDFObject* found = access.Entry(spaces, name->GetValue())) object = found;
    }
  }
  const TPDFColorSpaceInfo info = DescribeColorSpace(object, access);
  TPDFColorManager& manager = core.ColorManager();
  switch (info.Family) {
    case cfDeviceGray:
    case cfCalGray:
      FKind = ikGray;
      FComponents = 1;
      break;
    case cfDeviceRGB:
    case cfCalRGB:
      FKind = ikRGB;
      FComponents = 3;
      break;
    case cfDeviceCMYK:
      FKind = ikCMYK;
      FComponents = 4;
      break;
    case cfICCBased: {
      FComponents = info.Components;
      // FICC stays null when profiles are ignored, the space has no profile or no transform comes
      // back. The alternate's device family then takes over, and sets the component count along
      // with the kind.
      if (!core.Settings().IgnoreICCProfiles && info.Profile != nullptr) {
        FICC = core.ICCTransform(info.Profile, FComponents);
      }
      if (FICC != nullptr) {
        FKind = ikICC;
      } else if (info.DeviceFamily == cfDeviceGray) {
        FKind = ikGray;
        FComponents = 1;
      } else if (info.DeviceFamily == cfDeviceCMYK) {
        FKind = ikCMYK;
        FComponents = 4;
      } else if (info.DeviceFamily == cfLab) {
        error = "an ICC-based image space with a Lab alternate";
        return false;
      } else {
        FKind = ikRGB;
        FComponents = 3;
      }
      break;
    }
    case cfLab: {
      FLab = std::make_unique<TPDFLabColorSpace>(access);
      if (info.Array == nullptr || !FLab->LoadFromArray(info.Array)) {
        error = "an unreadable Lab colour space";
        return false;
      }
      FKind = ikLab;
      FComponents = 3;
      break;
    }
    case cfIndexed: {
      TPDFIndexedColorSpace indexed(access);
      if (info.Array == nullptr || !indexed.LoadFromArray(info.Array)) {
        error = "an unreadable Indexed colour space";
        return false;
      }
      for (int i = 0; i < 256; ++i) FPalette[i] = FromColorRef(indexed.GetColor(i, manager));
      FKind = ikPalette;
      FComponents = 1;
      break;
    }
    case cfSeparation: {
      TPDFSeparationColorSpace separation(&manager, access);
      if (info.Array == nullptr || !separation.LoadFromArray(info.Array)) {
        error = "an unreadable Separation colour space";
        return false;
      }
      // A tint is one byte here, so 256 entries cover it and no pixel has to call GetColor again:
      // entry 51 is the colour of tint 0.2.
      for (int i = 0; i < 256; ++i) FPalette[i] = FromColorRef(separation.GetColor(i / 255.0));
      FKind = ikPalette;
      FComponents = 1;
      break;
    }
    case cfDeviceN: {
      FDeviceN = std::make_unique<TPDFDeviceNColorSpace>(&manager, access);
      if (info.Array == nullptr || !FDeviceN->LoadFromArray(info.Array)) {
        error = "an unreadable DeviceN colour space";
        return false;
      }
      FComponents = FDeviceN->GetComponentCount();
      // Convert copies the components into a fixed array of kMaxDeviceNColorants values; this
      // bound keeps that array from overflowing.
      if (FComponents < 1 || FComponents > limits::kMaxDeviceNColorants) {
        error = "a DeviceN colour space with " + std::to_string(FComponents) + " colorants";
        return false;
      }
      FKind = ikDeviceN;
      if (FComponents == 1) {
        for (int i = 0; i < 256; ++i) {
          const double value = i / 255.0;
          FPalette[i] = FromColorRef(FDeviceN->GetColor(std::span<const double>(&value, 1)));
        }
        FKind = ikPalette;
      }
      break;
    }
    default:
      error = "a colour space an image cannot use";
      return false;
  }
  // Kept apart from FKind because Separation and one-colorant DeviceN are ikPalette as well, yet
  // their Decode runs 0-1 and not over indices. BuildTables reads it, so it is set first.
  FIndexed = info.Family == cfIndexed;
  BuildTables();
  return true;
}

void TPDFImageColour::InitDevice(TPDFRendererCore& core, int components, int bitsPerComponent) {
  FCore = &core;
  FBits = bitsPerComponent;
  FComponents = components == 4 ? 4 : components == 3 ? 3 : 1;
  FKind = FComponents == 4 ? ikCMYK : FComponents == 3 ? ikRGB : ikGray;
  FIndexed = false;
  BuildTables();
}

void TPDFImageColour::SetDecode(const std::vector<double>& decode) {
  FDecode = decode;
  BuildTables();
}

void TPDFImageColour::SetColourKey(const std::vector<double>& ranges) {
  FKey.clear();
  // Too few ranges mean no key. FKey thus holds either nothing or one pair per component, which
  // ConvertRow relies on when it indexes it. FComponents must be settled before this call.
  if (ranges.size() < static_cast<size_t>(2 * FComponents)) return;
  // Keys are in sample values; 16-bit samples are compared by their high
  // byte.
  const int maximum = FBits >= 16 ? 65535 : (1 << std::clamp(FBits, 1, 8)) - 1;
  for (int c = 0; c < FComponents; ++c) {
    double lo = ranges[2 * c], hi = ranges[2 * c + 1];
    if (lo > hi) std::swap(lo, hi);
    // Rounding inwards keeps the whole samples within the range: 9.2 to 12.7 becomes 10 to 12.
    // Clamping to one past either end keeps the casts in range while a key outside the samples
    // still matches nothing: 300 to 400 at 8 bits becomes 256 to 256.
    int low = static_cast<int>(std::ceil(std::clamp(lo, -1.0, maximum + 1.0)));
    int high = static_cast<int>(std::floor(std::clamp(hi, -1.0, maximum + 1.0)));
    // A 16-bit key widens to whole high bytes: 4660 to 4863 becomes 18 to 18 and matches a sample
    // whose high byte is 18.
    if (FBits >= 16) {
      low = low < 0 ? -1 : low >> 8;
      high = high < 0 ? -1 : high >> 8;
    }
    FKey.emplace_back(low, high);
  }
}

void TPDFImageColour::BuildTables() {
  const int maximum = FBits >= 8 ? 255 : (1 << std::max(FBits, 1)) - 1;
  const int count = FComponents;
  // The default Decode: 0-1 per component; an index's range; Lab's
  // ranges.
  std::vector<double> decode(2 * count, 0.0);
  for (int c = 0; c < count; ++c) decode[2 * c + 1] = 1.0;
  if (FIndexed) decode = {0.0, FBits >= 16 ? 65535.0 : static_cast<double>((1 << std::clamp(FBits, 1, 8)) - 1)};
  if (FKind == ikLab && FLab != nullptr) {
    const TPDFLabRange& range = FLab->GetLabRange();
    decode = {0.0, 100.0, range.aMin, range.aMax, range.bMin, range.bMax};
  }
  // A short Decode array keeps the defaults for the rest, surplus entries are ignored, and a value
  // that is not finite leaves its default in place.
  for (size_t i = 0; i < decode.size() && i < FDecode.size(); ++i) {
    if (std::isfinite(FDecode[i])) decode[i] = FDecode[i];
  }
  // An index's Decode is in index units over the sample range; 16-bit
  // samples arrive as their high byte.
  const double scale = FIndexed && FBits >= 16 ? 65535.0 / 255.0 : 1.0;

  FTables.assign(count, {});
  FLabTables.clear();
  if (FKind == ikLab) FLabTables.assign(count, {});
  for (int c = 0; c < count; ++c) {
    const double dmin = decode[2 * c], dmax = decode[2 * c + 1];
    for (int s = 0; s < 256; ++s) {
      const int sample = std::min(s, maximum);
      if (FIndexed) {
        const double x = dmin + sample * scale * (dmax - dmin) / (maximum * scale);
        FTables[c][s] = static_cast<uint8_t>(std::clamp(std::nearbyint(x), 0.0, 255.0));
      } else if (FKind == ikLab) {
        // Lab stays in double because a* and b* can run below zero and would not survive ToByte:
        // with a range of -100 to 100, 8-bit sample 0 gives -100 and 255 gives 100. FTables stays
        // zero for this kind.
        FLabTables[c][s] = dmin + sample * (dmax - dmin) / maximum;
      } else {
        // At 4 bits sample 5 gives 5 / 15, stored as 85. Under a Decode of 1 to 0, 8-bit sample 51
        // gives 0.8, stored as 204.
        FTables[c][s] = ToByte(dmin + sample * (dmax - dmin) / maximum);
      }
    }
  }
  // The remembered colours were made under the earlier tables, or another space, and could be
  // wrong from here on.
  FSeen.clear();
  FSeenMapped.clear();
  // True when MapRow can copy bytes unchanged, as with 8-bit samples under the default Decode. The
  // test covers all 256 entries of each table, so shallower samples fail it: 5 maps to 85 at 4
  // bits.
  FTablesAreIdentity = true;
  for (const auto& table : FTables) {
    for (int i = 0; i < 256 && FTablesAreIdentity; ++i) FTablesAreIdentity = table[i] == i;
  }
}

uint32_t TPDFImageColour::Convert(const uint8_t* raw) {
  switch (FKind) {
    case ikGray: {
      const uint8_t v = FTables[0][raw[0]];
      return Rgb(v, v, v);
    }
    case ikRGB:
      return Rgb(FTables[0][raw[0]], FTables[1][raw[1]], FTables[2][raw[2]]);
    case ikPalette:
      return FPalette[FTables[0][raw[0]]];
    default:
      break;
  }
  // The multi-component conversions remember what they converted.
  uint32_t key = 0;
  // Up to four one-byte samples fit the 32-bit key: 0, 128, 255, 16 pack to 0x0080FF10. DeviceN
  // pixels of five or more colorants do not fit and are converted afresh each time.
  const bool keyed = FComponents <= 4;
  if (keyed) {
    for (int c = 0; c < FComponents; ++c) key = (key << 8) | raw[c];
    if (auto it = FSeen.find(key); it != FSeen.end()) return it->second;
  }
  TPDFColorManager& manager = FCore->ColorManager();
  uint32_t result = 0xFF000000u;
  switch (FKind) {
    case ikCMYK: {
      const TPDFRGBColor rgb = manager.CMYK2RGB({FTables[0][raw[0]] / 255.0, FTables[1][raw[1]] / 255.0,
                                                 FTables[2][raw[2]] / 255.0, FTables[3][raw[3]] / 255.0});
      result = FromColorRef(manager.RGB2Color(rgb));
      break;
    }
    case ikLab: {
      const TPDFLabColor lab{FLabTables[0][raw[0]], FLabTables[1][raw[1]], FLabTables[2][raw[2]]};
      result = FromColorRef(FLab->GetColor(lab, manager));
      break;
    }
    case ikDeviceN: {
      double values[limits::kMaxDeviceNColorants];
      for (int c = 0; c < FComponents; ++c) values[c] = FTables[c][raw[c]] / 255.0;
      result = FromColorRef(FDeviceN->GetColor(std::span<const double>(values, FComponents)));
      break;
    }
    default:
      break;
  }
  if (keyed) {
    if (FSeen.size() >= kMaxRememberedColours) FSeen.clear();
    FSeen.emplace(key, result);
  }
  return result;
}

void TPDFImageColour::GreyRow(const uint8_t* raw, int width, uint8_t* grey) const {
  const std::array<uint8_t, 256>& table = FTables[0];
  for (int x = 0; x < width; ++x) grey[x] = table[raw[x]];
}

// Applies Decode without converting the colour. The two buffers must not overlap, since identity
// tables turn the work into a memcpy.
void TPDFImageColour::MapRow(const uint8_t* raw, int width, uint8_t* values) const {
  const size_t count = static_cast<size_t>(width) * FComponents;
  if (FTablesAreIdentity) {
    std::memcpy(values, raw, count);
    return;
  }
  const int n = FComponents;
  for (size_t i = 0; i < count; i += n) {
    for (int c = 0; c < n; ++c) values[i + c] = FTables[c][raw[i + c]];
  }
}

// Decode must not be applied twice: under 1 to 0, sample 51 maps to 204, and a second pass would
// give 51 again. Colour keys and Lab tables work on raw samples, so callers check
// CanReduceComponents first.
void TPDFImageColour::ConvertMappedRow(const uint8_t* values, int width, uint8_t* bgra) {
  // The values are already mapped: convert them through identity tables.
  if (FIdentity.size() != FTables.size()) {
    FIdentity.assign(FTables.size(), {});
    for (auto& table : FIdentity) {
      for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
    }
  }
  std::swap(FTables, FIdentity);
  // The memories are swapped with the tables because a key of raw samples and the same key of
  // mapped values can stand for different colours. Both swaps are undone below so that later raw
  // rows find their own tables and memory.
  FSeen.swap(FSeenMapped);
  ConvertRow(values, width, bgra);
  FSeen.swap(FSeenMapped);
  std::swap(FTables, FIdentity);
}

void TPDFImageColour::ConvertRow(const uint8_t* raw, int width, uint8_t* bgra) {
  const int n = FComponents;
  // The common kinds in tight loops; the others through Convert.
  if (FKind == ikGray) {
    const std::array<uint8_t, 256>& t = FTables[0];
    for (int x = 0; x < width; ++x, bgra += 4) {
      const uint8_t v = t[raw[x]];
      bgra[0] = bgra[1] = bgra[2] = v;
      bgra[3] = 255;
    }
    // The pointer goes back to the row's start because the colour-key pass below writes bgra from
    // there.
    bgra -= 4 * static_cast<size_t>(width);
  } else if (FKind == ikRGB) {
    const std::array<uint8_t, 256>&r = FTables[0], &g = FTables[1], &b = FTables[2];
    for (int x = 0; x < width; ++x, raw += 3, bgra += 4) {
      bgra[0] = b[raw[2]];
      bgra[1] = g[raw[1]];
      bgra[2] = r[raw[0]];
      bgra[3] = 255;
    }
    raw -= 3 * static_cast<size_t>(width);
    bgra -= 4 * static_cast<size_t>(width);
  } else if (FKind == ikPalette) {
    const std::array<uint8_t, 256>& t = FTables[0];
    for (int x = 0; x < width; ++x) {
      const uint32_t argb = FPalette[t[raw[x]]];
      uint8_t* p = bgra + 4 * static_cast<size_t>(x);
      p[0] = static_cast<uint8_t>(argb);
      p[1] = static_cast<uint8_t>(argb >> 8);
      p[2] = static_cast<uint8_t>(argb >> 16);
      p[3] = 255;
    }
  } else if (FKind == ikICC) {
    const size_t count = static_cast<size_t>(width);
    FIccIn.resize(count * n);
    FIccOut.resize(count * 3);
    // Samples are interleaved, so i % n picks the component's table: with three components, i = 4
    // is the second sample of the second pixel. The transform then takes the row in one call.
    for (size_t i = 0; i < count * n; ++i) FIccIn[i] = FTables[i % n][raw[i]];
    FICC->TransformPixels(FIccIn.data(), FIccOut.data(), count);
    for (size_t i = 0; i < count; ++i) {
      bgra[4 * i] = FIccOut[3 * i + 2];
      bgra[4 * i + 1] = FIccOut[3 * i + 1];
      bgra[4 * i + 2] = FIccOut[3 * i];
      bgra[4 * i + 3] = 255;
    }
  } else {
    for (int x = 0; x < width; ++x) {
      const uint32_t argb = Convert(raw + static_cast<size_t>(x) * n);
      uint8_t* p = bgra + 4 * static_cast<size_t>(x);
      p[0] = static_cast<uint8_t>(argb);
      p[1] = static_cast<uint8_t>(argb >> 8);
      p[2] = static_cast<uint8_t>(argb >> 16);
      p[3] = 255;
    }
  }
  // Keys are tested against the raw samples, before Decode. A pixel with each component in its
  // range gets zero in all four bytes, as premultiplied transparent pixels carry no colour.
  if (FKey.empty()) return;
  for (int x = 0; x < width; ++x) {
    const uint8_t* s = raw + static_cast<size_t>(x) * n;
    bool inside = true;
    for (int c = 0; c < n && inside; ++c) inside = FKey[c].first <= s[c] && s[c] <= FKey[c].second;
    if (inside) std::fill_n(bgra + 4 * static_cast<size_t>(x), 4, uint8_t{0});
  }
}

}  // namespace quarvel::render
