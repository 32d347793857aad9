// The JPEG decoder (DCTDecode), on libjpeg.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quarvel::codecs {

struct JpegInfo {
  int Width = 0;
  int Height = 0;
  // Components of the file: 1 grey, 3 YCbCr or RGB, 4 CMYK or YCCK.
  int Components = 0;
  // The file carries an Adobe APP14 marker, and its colour transform
  // (0 none, 1 YCbCr, 2 YCCK).
  bool Adobe = false;
  int AdobeTransform = 0;
  bool Progressive = false;
};

struct JpegImage {
  int Width = 0;
  int Height = 0;
  // Samples per pixel: 1 grey, 3 RGB (YCbCr already converted), 4 CMYK
  // (YCCK already converted to CMYK), as the file stores them: CMYK
  // samples are not inverted here.
  int Components = 0;
  JpegInfo Info;
  // Height rows of Width x Components bytes, top row first.
  std::vector<uint8_t> Samples;
  // Damage met while decoding (the rows after it are grey or missing);
  // empty for a clean decode.
  std::string Warning;
};

// Reads the header only. False, with error, when it is no JPEG.
bool ReadJpegInfo(std::span<const uint8_t> data, JpegInfo& info, std::string* error = nullptr);

// Decodes at 1 / scale_denom of the full size (scale_denom 1, 2, 4 or 8;
// the output size is the full size divided and rounded up). The full size
// must be within limits::kMaxImagePixels. False, with error, when no row
// could be decoded; data damaged after some rows gives those rows, the rest
// filled, and a warning. One line feed before the start marker is skipped.
bool DecodeJpeg(std::span<const uint8_t> data, int scale_denom, JpegImage& image, std::string* error = nullptr);

// The rows of DecodeJpeg decoded as they are asked for, a batch at a time,
// so that the image never lies whole in memory: each row is byte for byte
// the row of DecodeJpeg's samples, damaged rows included.
struct JpegRowState;
class JpegRowReader {
 public:
  JpegRowReader();
  ~JpegRowReader();
  JpegRowReader(const JpegRowReader&) = delete;
  JpegRowReader& operator=(const JpegRowReader&) = delete;

  // Opens data (borrowed: it outlives the reader) and decodes the first
  // rows. False, with error, exactly where DecodeJpeg fails.
  bool Open(std::span<const uint8_t> data, int scale_denom, std::string* error = nullptr);
  int Width() const;
  int Height() const;
  int Components() const;
  // Row y of an open reader (Width x Components bytes); nullptr outside
  // the image. Rows are read in order; going back decodes from the start.
  const uint8_t* Row(int y);

 private:
  std::unique_ptr<JpegRowState> FState;
};

}  // namespace quarvel::codecs
