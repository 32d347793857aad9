// Fuzz target for the fax decoder. The first five bytes are the
// parameters: a flag byte (bits 0-1 pick K from 0, -1, 2, 4; bit 2
// EncodedByteAlign, bit 3 EndOfLine, bit 4 EndOfBlock), then Columns - 1
// and rows - 1, 16 bits each, most significant byte first (both taken
// modulo 4096). The rest is the coded data.
//
// Checked: the output has its full size, pixels past Columns and rows past
// RowsDecoded stay white, and asking for just the decoded rows gives the
// same rows with no error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "codecs/ccitt_decoder.h"

namespace {

using namespace quarvel::codecs;

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size < 5) return 0;
  CCITTParams params;
  static constexpr int kKinds[4] = {0, -1, 2, 4};
  params.K = kKinds[bytes[0] & 3];
  params.EncodedByteAlign = (bytes[0] & 4) != 0;
  params.EndOfLine = (bytes[0] & 8) != 0;
  params.EndOfBlock = (bytes[0] & 16) != 0;
  params.Columns = ((bytes[1] << 8 | bytes[2]) & 4095) + 1;
  const int rows = ((bytes[3] << 8 | bytes[4]) & 4095) + 1;
  const std::span<const uint8_t> data(bytes + 5, size - 5);

  const CCITTResult r = DecodeCCITTFax(data, params, rows);
  const size_t stride = (size_t(params.Columns) + 7) / 8;
  Check(r.Bits.size() == stride * size_t(rows));
  Check(r.RowsDecoded >= 0 && r.RowsDecoded <= rows);
  const int padding = int(stride * 8) - params.Columns;
  for (int row = 0; row < rows; ++row) {
    const uint8_t* line = r.Bits.data() + size_t(row) * stride;
    if (row >= r.RowsDecoded) {
      for (size_t i = 0; i < stride; ++i)
        Check(line[i] == 0);
    } else if (padding > 0) {
      Check((line[stride - 1] & ((1u << padding) - 1)) == 0);
    }
  }

  if (r.RowsDecoded > 0 && r.RowsDecoded < rows) {
    const CCITTResult again = DecodeCCITTFax(data, params, r.RowsDecoded);
    Check(again.RowsDecoded == r.RowsDecoded);
    Check(again.Error.empty());
    Check(std::memcmp(again.Bits.data(), r.Bits.data(), again.Bits.size()) == 0);
  }
  return 0;
}
