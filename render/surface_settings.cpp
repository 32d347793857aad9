// The quality-mode tables and the choice of the drawing model.
#include "render/surface_settings.h"

#include <string_view>

namespace quarvel::render {

namespace {

// Picks three mode numbers from the settings and then answers what such numbers mean for drawing.
// The printing and smoothing flags choose a table row, explicit modes are laid over it, and the
// small functions further down read the resulting record. No state is kept between calls, so their
// order does not matter. The library name check stands apart and looks only at the text of the
// name.
constexpr int32_t kSmoothingHighQuality = 2;
constexpr int32_t kSmoothingNone = 3;
constexpr int32_t kSmoothingAntiAlias = 4;
constexpr int32_t kInterpolationHighQuality = 2;
constexpr int32_t kInterpolationBicubic = 4;
constexpr int32_t kInterpolationNearest = 5;
constexpr int32_t kInterpolationBilinear = 6;
constexpr int32_t kOffsetHighQuality = 2;
constexpr int32_t kOffsetHalf = 4;

// Each mode is overridden on its own, and 0 or less keeps the table's value: {4, 4, 4} with
// InterpolationMode 5 becomes {4, 5, 4}.
TPDFQualityModes WithExplicitModes(TPDFQualityModes modes, const TGDIPlusSettings& settings) {
  if (settings.IsPrinting) return modes;
  if (settings.SmoothingMode > 0) modes.Smoothing = settings.SmoothingMode;
  if (settings.InterpolationMode > 0) modes.Interpolation = settings.InterpolationMode;
  if (settings.PixelOffsetMode > 0) modes.PixelOffset = settings.PixelOffsetMode;
  return modes;
}

}  // namespace

TPDFQualityModes VectorQualityModes(const TGDIPlusSettings& settings) {
  TPDFQualityModes modes;
  if (settings.IsPrinting) {
    modes = {kSmoothingHighQuality, kInterpolationHighQuality, kOffsetHighQuality};
  } else if (settings.Smoothing) {
    modes = {kSmoothingAntiAlias, kInterpolationBicubic, kOffsetHalf};
  } else {
    modes = {kSmoothingNone, kInterpolationNearest, kOffsetHalf};
  }
  return WithExplicitModes(modes, settings);
}

TPDFQualityModes ImageQualityModes(const TGDIPlusSettings& settings) {
  // Printing keeps the vector modes for images too.
  if (settings.IsPrinting) return VectorQualityModes(settings);
  TPDFQualityModes modes;
  if (settings.SmoothImages) {
    modes = {kSmoothingHighQuality, kInterpolationBilinear, kOffsetHighQuality};
  } else if (settings.Smoothing) {
    modes = {kSmoothingNone, kInterpolationNearest, kOffsetHalf};
  } else {
    modes = {kSmoothingHighQuality, kInterpolationBicubic, kOffsetHighQuality};
  }
  return WithExplicitModes(modes, settings);
}

bool ModesAntialias(const TPDFQualityModes& modes) {
  return modes.Smoothing == kSmoothingHighQuality || modes.Smoothing == kSmoothingAntiAlias;
}

bool ModesSmoothSampling(const TPDFQualityModes& modes) { return modes.Interpolation != kInterpolationNearest; }

// Both tables use only offsets 2 and 4, so a record built from them gets the half-pixel shift only
// through another explicit PixelOffsetMode, outside printing.
double ModesPixelShift(const TPDFQualityModes& modes) {
  return modes.PixelOffset == kOffsetHighQuality || modes.PixelOffset == kOffsetHalf ? 0.0 : 0.5;
}

bool GraphicsLibraryAvailable(const std::u16string& fileName) {
  static constexpr std::u16string_view kDefault = u"gdiplus.dll";
  if (fileName.empty()) return true;
  // The subtraction below is unsigned and would wrap for a name shorter than the eleven characters
  // of the default.
  if (fileName.size() < kDefault.size()) return false;
  // Only the tail is compared, so a name with a directory in front passes too.
  const size_t start = fileName.size() - kDefault.size();
  for (size_t i = 0; i < kDefault.size(); ++i) {
    char16_t c = fileName[start + i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != kDefault[i]) return false;
  }
  return true;
}

}  // namespace quarvel::render
