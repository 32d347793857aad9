// The JBIG2 decoder (JBIG2Decode), on jbig2dec: the embedded stream
// organisation PDF uses, with an optional globals stream.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quarvel::codecs {

struct Jbig2Image {
  int Width = 0;
  int Height = 0;
  // Height rows of (Width + 7) / 8 bytes, most significant bit first: a
  // 1 bit is black.
  std::vector<uint8_t> Bits;
  // Damage the decoder reported and recovered from; empty when clean.
  std::string Warning;
};

// Decodes the first page of the data (the globals' segments are read
// first). Memory is bounded by limits::kMaxJbig2Memory and the page by
// limits::kMaxImagePixels. False, with error, when no page came out.
bool DecodeJbig2(std::span<const uint8_t> data, std::span<const uint8_t> globals, Jbig2Image& image,
                 std::string* error = nullptr);

}  // namespace quarvel::codecs
