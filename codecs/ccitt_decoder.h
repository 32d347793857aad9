// The CCITT fax decoder: ITU-T T.4 one-dimensional (K = 0), T.4 mixed
// one- and two-dimensional (K > 0) and T.6 (K < 0) coding, as the
// CCITTFaxDecode filter of PDF carries them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quarvel::codecs {

// The filter's decode parameters, with PDF's defaults.
struct CCITTParams {
  int K = 0;
  int Columns = 1728;
  // Rows the data holds; 0 when unknown. The caller's row count decides
  // how many rows are produced.
  int Rows = 0;
  bool EncodedByteAlign = false;
  bool EndOfLine = false;
  bool EndOfBlock = true;
  bool BlackIs1 = false;
  int DamagedRowsBeforeError = 0;
};

struct CCITTResult {
  // rows x ((Columns + 7) / 8) bytes, pixels packed most significant bit
  // first, each row starting on a byte: a 1 bit is a black pixel and a 0
  // bit white, whatever BlackIs1 says (the caller applies it with the
  // image's Decode array).
  std::vector<uint8_t> Bits;
  // Rows decoded from the data; the rows after them are white.
  int RowsDecoded = 0;
  // Why decoding stopped early (damaged data); empty when every row was
  // decoded or the data ended with an end-of-block code.
  std::string Error;
};

// Decodes up to rows rows of Columns pixels. Columns and rows must be at
// least 1, and Columns x rows within limits::kMaxImagePixels; otherwise
// nothing is decoded and Error says why. Damaged data keeps the rows
// decoded before the damage.
CCITTResult DecodeCCITTFax(std::span<const uint8_t> data, const CCITTParams& params, int rows);

}  // namespace quarvel::codecs
