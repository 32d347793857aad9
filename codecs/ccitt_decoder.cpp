#include "codecs/ccitt_decoder.h"

namespace quarvel::codecs {

CCITTResult DecodeCCITTFax(std::span<const uint8_t>, const CCITTParams&, int) {
  CCITTResult result;
  result.Error = "CCITT decoding is not available";
  return result;
}

}  // namespace quarvel::codecs
