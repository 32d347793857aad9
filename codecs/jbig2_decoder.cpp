#include "codecs/jbig2_decoder.h"

namespace quarvel::codecs {

bool DecodeJbig2(std::span<const uint8_t>, std::span<const uint8_t>, Jbig2Image&, std::string*) { return false; }

}  // namespace quarvel::codecs
