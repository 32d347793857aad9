// The JPEG 2000 decoder (JPXDecode), on OpenJPEG: JP2 files and bare
// codestreams.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quarvel::codecs {

enum class JpxColorSpace : uint8_t { kUnknown, kGray, kRGB, kYCC, kCMYK };

struct JpxInfo {
  int Width = 0;   // the image area, x1 - x0
  int Height = 0;  // y1 - y0
  int Components = 0;
  JpxColorSpace ColorSpace = JpxColorSpace::kUnknown;
  // Resolution levels the codestream has (reduce may go up to one less).
  int Levels = 0;
};

struct JpxImage {
  int Width = 0;
  int Height = 0;
  // Interleaved 8-bit samples per pixel, in file order, with the colour
  // components first; when the file declares an opacity channel it is the
  // last of them and HasAlpha is set. sYCC images are converted to RGB
  // (ColorSpace then says kRGB). Palettes of JP2 files are applied.
  int Components = 0;
  bool HasAlpha = false;
  JpxColorSpace ColorSpace = JpxColorSpace::kUnknown;
  // Height rows of Width x Components bytes, top row first. Precisions
  // other than 8 are scaled to 0-255; signed samples are shifted first.
  std::vector<uint8_t> Samples;
};

// The signature test: a JP2 signature box or a codestream start.
bool IsJpx(std::span<const uint8_t> data);

// Reads the header only (no sample is decoded).
bool ReadJpxInfo(std::span<const uint8_t> data, JpxInfo& info, std::string* error = nullptr);

// Decodes, dropping reduce resolution levels (each halves both sides;
// clamped to what the codestream has). The size is checked against
// limits::kMaxImagePixels from the header before decoding; precision must
// be 1 to 31. False, with error, when nothing could be decoded.
bool DecodeJpx(std::span<const uint8_t> data, int reduce, JpxImage& image, std::string* error = nullptr);

}  // namespace quarvel::codecs
