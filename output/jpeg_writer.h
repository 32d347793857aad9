// Encoding the page bitmap as a baseline JFIF file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::draw {
class Bitmap;
}

namespace quarvel::output {

struct JpegOptions {
  // 1 (smallest) to 100 (best); values outside are clamped.
  int quality = 75;
  // Written as the horizontal and vertical density in dots per inch; only
  // the low 16 bits fit the header.
  int dpi = 96;
};

// Rows of pixels four bytes each, blue, green, red and one unused byte,
// top row first, stride bytes apart (the page bitmap's layout).
struct BgrxPixels {
  const uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  ptrdiff_t stride = 0;
};

BgrxPixels PixelsOf(const draw::Bitmap& bitmap);

// The complete file as bytes: baseline sequential JFIF 1.01, YCbCr with
// the encoder's default chroma subsampling, standard Huffman tables.
// A width or height of 0 gives empty data. Nothing, with the encoder's
// message in *error, when the encoder fails.
std::optional<std::vector<uint8_t>> EncodeJpeg(const BgrxPixels& pixels,
                                               const JpegOptions& options,
                                               std::string* error = nullptr);

// Encodes, and only when that succeeded creates (or replaces) the file
// and writes the bytes in one go. On failure the target is not created;
// if writing it fails part way the partial file is removed.
bool WriteJpegFile(const BgrxPixels& pixels, const JpegOptions& options,
                   const std::filesystem::path& target, std::string* error = nullptr);
bool WriteJpegFile(const draw::Bitmap& bitmap, const JpegOptions& options,
                   const std::filesystem::path& target, std::string* error = nullptr);

}  // namespace quarvel::output
