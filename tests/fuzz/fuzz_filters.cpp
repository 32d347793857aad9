// Fuzz target for the stream filters: a few leading bytes choose a filter
// chain and its parameters, the rest is the stream data.
//
// Input layout: byte 0 = step count - 1 (low 2 bits); then per step three
// bytes: filter name, predictor choice, geometry choice; then the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/syntax/filters.h"

namespace {

using namespace quarvel::filters;

// Small enough to keep runs fast, large enough for real expansion.
constexpr size_t kFuzzCap = size_t(4) << 20;

constexpr const char* kNames[] = {
    "FlateDecode", "Fl",        "LZWDecode", "LZW",       "ASCII85Decode", "A85",
    "ASCIIHexDecode", "AHx",    "RunLengthDecode", "RL",  "Crypt",         "DCTDecode",
    "JPXDecode",   "CCF",       "JBIG2Decode", "Unknown",
};
constexpr int32_t kPredictors[] = {1, 2, 10, 11, 12, 13, 14, 15, 0, 3, -1, 255};
constexpr int32_t kBits[] = {1, 2, 4, 8, 16, 0, 3, 12};
constexpr int32_t kOddColumns[] = {0, -1, 1 << 24, (1 << 24) + 1, 1 << 30, 0x7FFFFFFF};

TPDFFilterParms ParmsFrom(uint8_t predictor, uint8_t geometry) {
  TPDFFilterParms p;
  p.Predictor = kPredictors[predictor % std::size(kPredictors)];
  p.EarlyChange = (predictor >> 4) & 1;
  p.BitsPerComponent = kBits[geometry & 7];
  p.Colors = 1 + ((geometry >> 3) & 3);
  // Mostly small rows; now and then an extreme width or colour count.
  unsigned columns = geometry >> 5;
  if (columns == 7)
    p.Columns = kOddColumns[predictor % std::size(kOddColumns)];
  else
    p.Columns = int32_t(1 + columns * 3);
  if ((predictor & 0xE0) == 0xE0)
    p.Colors = 0x7FFFFFFF;
  return p;
}

void Check(bool ok) {
  if (!ok)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size < 1)
    return 0;
  size_t count = (bytes[0] & 3) + 1;
  size_t header = 1 + 3 * count;
  if (size < header)
    return 0;
  std::vector<TFilterStep> steps;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* s = bytes + 1 + 3 * i;
    steps.push_back({kNames[s[0] % std::size(kNames)], ParmsFrom(s[1], s[2])});
  }
  std::string_view data(reinterpret_cast<const char*>(bytes) + header, size - header);

  TFilterChainResult r = RunFilterChain(data, steps, kFuzzCap);
  Check(r.StoppedAt <= steps.size());
  Check(r.StoppedAt == 0 || r.Data.size() <= kFuzzCap);

  // The predictors on raw data, which compressed input rarely reaches.
  std::string rows(data);
  UndoPredictorInPlace(rows, steps[0].Parms);
  Check(rows.size() <= data.size());

  // Encoding and decoding again gives the data back.
  if (data.size() <= 4096)
    Check(InflateData(DeflateData(data)) == data);
  return 0;
}
