// TPDFImageDecoder: an image XObject or inline image, from its dictionary
// and data to what the drawing surface draws: a colour image (with the
// colour key already made transparent), a coverage mask for image masks,
// and the coverage of its soft or explicit mask.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "platform/draw/image.h"
#include "platform/draw/mask.h"

namespace quarvel::pdf {
class TPDFDictionary;
class TPDFStream;
}  // namespace quarvel::pdf

namespace quarvel::render {

class TPDFRendererCore;

// A decoded image, ready to draw onto the unit square of its matrix (row 0
// is the top row).
struct TPDFDecodedImage {
  // An image mask (ImageMask true): where the fill colour paints.
  std::unique_ptr<draw::Mask> Stencil;
  // Any other image.
  std::unique_ptr<draw::Image> Image;
  // The coverage of its SMask, or of its Mask image, stretched over it.
  std::unique_ptr<draw::Mask> SoftMask;
  // Each side was divided by this much while decoding (1: full size).
  int Reduction = 1;
  // The dictionary asks for interpolation.
  bool Interpolate = false;

  int64_t Bytes() const;
};

// What an image is read from: its dictionary (full key names) and its
// data as stored (an XObject's stream data, or an inline image's bytes).
struct TPDFImageInput {
  pdf::TPDFDictionary* Dict = nullptr;
  pdf::TBytesView Data;
  // Resources for colour spaces named by an inline image.
  pdf::TPDFDictionary* Resources = nullptr;
  bool Inline = false;
  // Data is still Flate-encoded (and nothing else): the decoder inflates
  // its rows as it reads them.
  bool Inflated = false;
  // Device pixels the image covers along its width and height; the image
  // may be decoded at a lower resolution when it has many more samples.
  double DeviceWidth = 0;
  double DeviceHeight = 0;
};

class TPDFImageDecoder {
 public:
  explicit TPDFImageDecoder(TPDFRendererCore& core) : FCore(core) {}

  // Decodes the image. False, with the reason in Error(), when nothing can
  // be drawn (a size beyond the limits, data no codec can read, a colour
  // space that cannot be resolved).
  bool Load(const TPDFImageInput& input, TPDFDecodedImage& image);

  const std::string& Error() const { return FError; }

 private:
  TPDFRendererCore& FCore;
  std::string FError;
};

class TPDFObjectAccess;

// One filter of an image's Filter entry and its parameter dictionary
// (nullptr when it has none), in order, at most
// limits::kMaxFilterChainLength of them.
struct TPDFImageFilter {
  pdf::TBytes Name;
  pdf::TPDFDictionary* Parms = nullptr;
};
std::vector<TPDFImageFilter> ImageFilters(const TPDFObjectAccess& access, pdf::TPDFDictionary* dict);

// An image stream's data for the decoder: after decryption and its byte
// filters (the image codec, if any, is left for the decoder); or, when
// Flate without a predictor is its only filter, after decryption alone,
// with Inflated set, so that a large image is never inflated whole.
struct TPDFImageData {
  pdf::TBytes Bytes;
  bool Inflated = false;
};
TPDFImageData ImageStreamData(TPDFRendererCore& core, pdf::TPDFStream* stream);

}  // namespace quarvel::render
