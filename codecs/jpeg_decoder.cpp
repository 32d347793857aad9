#include "codecs/jpeg_decoder.h"

namespace quarvel::codecs {

bool ReadJpegInfo(std::span<const uint8_t>, JpegInfo&, std::string*) { return false; }
bool DecodeJpeg(std::span<const uint8_t>, int, JpegImage&, std::string*) { return false; }

}  // namespace quarvel::codecs
