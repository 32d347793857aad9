// ICC profile transforms through Little CMS 2.
#include "render/colour_icc.h"

#include "render/lcms2_calls.h"

#include <array>

namespace quarvel::render {

namespace {

// Turns ICC profile bytes into a pair of transforms to sRGB, one with 8-bit channels for pixel
// rows and one with 16-bit channels for single colours. Create either yields an object holding
// both transforms or nothing, so the two conversion methods use them without checking. The
// profiles are needed only while the transforms are built and are closed when Create returns.
struct TProfileCloser {
  void operator()(void* profile) const { cmsCloseProfile(static_cast<cmsHPROFILE>(profile)); }
};
using TProfile = std::unique_ptr<void, TProfileCloser>;

// The profile's colour space and the matching pixel formats.
struct TFormats {
  cmsColorSpaceSignature Space;
  int Components;
  cmsUInt32Number Format8;
  cmsUInt32Number Format16;
};

constexpr TFormats kFormats[] = {
    {cmsSigGrayData, 1, TYPE_GRAY_8, TYPE_GRAY_16},
    {cmsSigRgbData, 3, TYPE_RGB_8, TYPE_RGB_16},
    {cmsSigCmykData, 4, TYPE_CMYK_8, TYPE_CMYK_16},
};

}  // namespace

TPDFICCTransform::~TPDFICCTransform() {
  if (FTransform8 != nullptr) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(FTransform8));
  if (FTransform16 != nullptr) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(FTransform16));
}

std::unique_ptr<TPDFICCTransform> TPDFICCTransform::Create(pdf::TBytesView profile, int components) {
  // The size is passed on as 32 bits, so a longer profile would be cut short by the cast.
  if (profile.empty() || profile.size() > UINT32_MAX) return nullptr;
  TProfile source(cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size())));
  if (source == nullptr) return nullptr;
  const cmsColorSpaceSignature space = cmsGetColorSpace(static_cast<cmsHPROFILE>(source.get()));
  const TFormats* formats = nullptr;
  for (const TFormats& entry : kFormats) {
    // Both must match: a CMYK profile with components 3 finds no entry, because the caller's
    // buffers would be stepped through with the wrong pixel size.
    if (entry.Space == space && entry.Components == components) formats = &entry;
  }
  if (formats == nullptr) return nullptr;
  TProfile srgb(cmsCreate_sRGBProfile());
  if (srgb == nullptr) return nullptr;

  std::unique_ptr<TPDFICCTransform> transform(new TPDFICCTransform());
  transform->FComponents = components;
  transform->FTransform8 = cmsCreateTransform(source.get(), formats->Format8, srgb.get(), TYPE_RGB_8,
                                              INTENT_RELATIVE_COLORIMETRIC, 0);
  transform->FTransform16 = cmsCreateTransform(source.get(), formats->Format16, srgb.get(), TYPE_RGB_16,
                                               INTENT_RELATIVE_COLORIMETRIC, 0);
  // If just one transform was made, the destructor frees it on this return.
  if (transform->FTransform8 == nullptr || transform->FTransform16 == nullptr) return nullptr;
  return transform;
}

void TPDFICCTransform::TransformPixels(const uint8_t* source, uint8_t* rgb, size_t pixelCount) const {
  // Little CMS counts pixels in 32 bits; large rows go in pieces.
  constexpr size_t kChunk = size_t(1) << 24;
  while (pixelCount > 0) {
    const size_t count = pixelCount < kChunk ? pixelCount : kChunk;
    cmsDoTransform(static_cast<cmsHTRANSFORM>(FTransform8), source, rgb, static_cast<cmsUInt32Number>(count));
    // The source moves by its own channel count, the output by three: a full CMYK piece of
    // 16777216 pixels advances them by 67108864 and 50331648 bytes.
    source += count * static_cast<size_t>(FComponents);
    rgb += count * 3;
    pixelCount -= count;
  }
}

TPDFRGBColor TPDFICCTransform::TransformColor(std::span<const double> components) const {
  std::array<cmsUInt16Number, 4> in{};
  for (size_t i = 0; i < in.size() && i < static_cast<size_t>(FComponents); ++i) {
    const double value = i < components.size() ? ClampNumber(components[i], 0.0, 1.0, 0.0) : 0.0;
    // Scales 0-1 to the full 16-bit range: 0.5 gives 32767.5, which rounds to the even 32768.
    in[i] = static_cast<cmsUInt16Number>(RoundHalfEven(value * 65535.0));
  }
  std::array<cmsUInt16Number, 3> out{};
  cmsDoTransform(static_cast<cmsHTRANSFORM>(FTransform16), in.data(), out.data(), 1);
  return {out[0] / 65535.0, out[1] / 65535.0, out[2] / 65535.0};
}

}  // namespace quarvel::render
