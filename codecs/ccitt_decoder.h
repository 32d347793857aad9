// The CCITT fax decoder: ITU-T T.4 one-dimensional (K = 0), T.4 mixed
// one- and two-dimensional (K > 0) and T.6 (K < 0) coding, as the
// CCITTFaxDecode filter of PDF carries them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

namespace detail {
class TFaxDecoder;
}

// Decodes the rows one at a time, in order, so that a large image need not
// lie whole in memory: the decoder keeps only the changes of the row above.
// The rows are those DecodeCCITTFax gives.
class CCITTRowReader {
 public:
  // The data is borrowed and outlives the reader. Columns and rows must be
  // at least 1, and Columns x rows within limits::kMaxImagePixels;
  // otherwise no row is decoded and Error says why.
  CCITTRowReader(std::span<const uint8_t> data, const CCITTParams& params, int rows);
  ~CCITTRowReader();
  CCITTRowReader(const CCITTRowReader&) = delete;
  CCITTRowReader& operator=(const CCITTRowReader&) = delete;

  // Bytes of a row: (Columns + 7) / 8.
  size_t Stride() const { return FStride; }
  // Decodes the next row into out (Stride() bytes, all overwritten; 1
  // bits black). False, and out untouched, once every row has come, or
  // when the data has ended (an end-of-block code, or damage: Error says
  // why); every later call is false too.
  bool Next(uint8_t* out);
  int RowsDecoded() const { return FRow; }
  // Why decoding stopped early; empty while rows come, and when the data
  // ended with an end-of-block code.
  const std::string& Error() const { return FError; }

 private:
  std::unique_ptr<detail::TFaxDecoder> FDecoder;
  size_t FStride = 0;
  int FRows = 0;
  int FRow = 0;
  std::string FError;
};

// Decodes up to rows rows of Columns pixels. Columns and rows must be at
// least 1, and Columns x rows within limits::kMaxImagePixels; otherwise
// nothing is decoded and Error says why. Damaged data keeps the rows
// decoded before the damage.
CCITTResult DecodeCCITTFax(std::span<const uint8_t> data, const CCITTParams& params, int rows);

}  // namespace quarvel::codecs
