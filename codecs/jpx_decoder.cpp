#include "codecs/jpx_decoder.h"

namespace quarvel::codecs {

bool IsJpx(std::span<const uint8_t>) { return false; }
bool ReadJpxInfo(std::span<const uint8_t>, JpxInfo&, std::string*) { return false; }
bool DecodeJpx(std::span<const uint8_t>, int, JpxImage&, std::string*) { return false; }

}  // namespace quarvel::codecs
