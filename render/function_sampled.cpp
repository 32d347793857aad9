// Type 0 functions: unpacking the sample table and interpolating in it.
#include "render/function_sampled.h"

#include <algorithm>
#include <cmath>

#include "base/limits.h"
#include "render/colour_types.h"

namespace quarvel::render {

using namespace quarvel::pdf;

namespace {

bool ValidBitsPerSample(int bits) {
  switch (bits) {
    case 1: case 2: case 4: case 8: case 12: case 16: case 24: case 32:
      return true;
    default:
      return false;
  }
}

// Reads big-endian unsigned values of `bits` bits from data, bit after bit.
class TBitReader {
 public:
  explicit TBitReader(TBytesView data) : FData(data) {}
  uint32_t Read(int bits) {
    uint64_t value = 0;
    for (int left = bits; left > 0;) {
      const size_t byteIndex = FBitPos / 8;
      const int bitInByte = static_cast<int>(FBitPos % 8);
      // Past the end of the data the missing bits read as 0, so a read never leaves the buffer.
      const uint8_t byte = byteIndex < FData.size() ? static_cast<uint8_t>(FData[byteIndex]) : 0;
      const int take = std::min(left, 8 - bitInByte);
      // Takes the next bits of this byte from its high end. A 12-bit value starting at bit 12
      // takes the low 4 bits of byte 1, then all 8 bits of byte 2.
      const uint32_t part = (byte >> (8 - bitInByte - take)) & ((1u << take) - 1);
      value = (value << take) | part;
      left -= take;
      FBitPos += take;
    }
    return static_cast<uint32_t>(value);
  }

 private:
  TBytesView FData;
  size_t FBitPos = 0;
};

}  // namespace

std::unique_ptr<TPDFFunction> TPDFType0Function::Create(TPDFDictionary* dict, TPDFStream* stream,
                                                        const TPDFObjectAccess& access) {
  auto function = std::make_unique<TPDFType0Function>();
  // Must come before ReadTable, which relies on the dictionary, counts, Range and decoded data
  // that this fills in.
  function->ReadCommon(dict, stream, access);
  if (!function->ReadTable(access)) return nullptr;
  return function;
}

bool TPDFType0Function::ReadTable(const TPDFObjectAccess& access) {
  const int inputs = FInputValueCount, outputs = FOutputValueCount;
  if (inputs < 1 || outputs < 1 || inputs > limits::kMaxSampledFunctionInputs) return false;

  FBitsPerSample = access.Integer(FDict->FindValueByKeyName("BitsPerSample"), 0);
  if (!ValidBitsPerSample(FBitsPerSample)) return false;
  FOrder = access.Integer(FDict->FindValueByKeyName("Order"), 1);

  // Size: one whole count of at least 1 per input; the table they span,
  // times the outputs, stays within the sample limit.
  const std::vector<double> size = access.Numbers(FDict->FindValueByKeyName("Size"));
  if (size.size() < static_cast<size_t>(inputs)) return false;
  size_t total = static_cast<size_t>(outputs);
  if (total > limits::kMaxFunctionSamples) return false;
  FStrides.push_back(total);
  for (int i = 0; i < inputs; ++i) {
    const double count = RoundHalfEven(size[i]);
    // Dividing the limit by the running total keeps the product below from overflowing or passing
    // the limit. The negated test also turns away a NaN count.
    if (!(count >= 1) || count > static_cast<double>(limits::kMaxFunctionSamples / total)) return false;
    FSize.push_back(static_cast<size_t>(count));
    total *= FSize.back();
    FStrides.push_back(total);
  }
  // The last product is the size of the whole table, not a stride. With 3 outputs and Size [4 5]
  // the strides are 3 and 12, and the total is 60.
  FStrides.pop_back();
  FSampleCount = total;
  // Samples are packed without padding, and only the end is rounded up to a whole byte: 5 samples
  // of 12 bits need 60 bits, so 8 bytes.
  const size_t neededBytes = (total * static_cast<size_t>(FBitsPerSample) + 7) / 8;
  if (FStream.size() < neededBytes) return false;
  FSteps = static_cast<int>(FSize[0]);

  FEncode = access.Numbers(FDict->FindValueByKeyName("Encode"));
  // Without a complete Encode, each input's Domain spans its whole row of samples, 0 to size - 1.
  if (FEncode.size() < 2 * static_cast<size_t>(inputs)) {
    FEncode.clear();
    for (size_t s : FSize) {
      FEncode.push_back(0);
      FEncode.push_back(static_cast<double>(s - 1));
    }
  }
  FDecode = access.Numbers(FDict->FindValueByKeyName("Decode"));
  if (FDecode.size() < 2 * static_cast<size_t>(outputs)) FDecode = FRange;
  return true;
}

// Runs once, on the first evaluation. The packed bytes are released afterwards, so a second run
// would read only zeros; FUnpacked prevents that.
void TPDFType0Function::Unpack() {
  FUnpacked = true;
  FSamples.resize(FSampleCount);
  TBitReader reader(FStream);
  for (uint32_t& sample : FSamples) sample = reader.Read(FBitsPerSample);
  FStream.clear();
  FStream.shrink_to_fit();
}

// Changes the members FSamples, FActive and FSums, so calls on one object must not overlap.
void TPDFType0Function::RunFunction(std::span<const double> inputs, std::vector<double>& outputs) {
  if (!FUnpacked) Unpack();
  const size_t inputCount = FSize.size();
  const size_t outputCount = static_cast<size_t>(FOutputValueCount);

  // Per input: the neighbouring sample positions and the weight of the upper
  // one. Only inputs that fall between two samples take part in the blend.
  size_t base = 0;
  std::vector<TActive>& active = FActive;
  active.clear();
  for (size_t i = 0; i < inputCount; ++i) {
    const double d0 = FDomain[2 * i], d1 = FDomain[2 * i + 1];
    const double e0 = FEncode[2 * i], e1 = FEncode[2 * i + 1];
    // A missing or NaN input counts as the lower Domain bound.
    const double x = std::max(d0, std::min(i < inputs.size() && !std::isnan(inputs[i]) ? inputs[i] : d0, d1));
    // An empty Domain interval would divide by zero, so it maps to the start of Encode. With
    // Domain 0..1 and Encode 0..4, x = 0.6 gives e = 2.4: lower sample 2, upper weight 0.4.
    double e = d1 == d0 ? e0 : e0 + (x - d0) * (e1 - e0) / (d1 - d0);
    e = ClampNumber(e, 0.0, static_cast<double>(FSize[i] - 1), 0.0);
    const double low = std::floor(e);
    base += static_cast<size_t>(low) * FStrides[i];
    // At the last sample e is whole, so no neighbour beyond the table is ever addressed.
    if (e > low) active.push_back({FStrides[i], e - low});
  }

  std::vector<double>& sums = FSums;
  sums.assign(outputCount, 0.0);
  // Each active input doubles the corners to blend; with none, the single corner is the sample
  // itself at weight 1.
  const size_t corners = size_t(1) << active.size();
  for (size_t corner = 0; corner < corners; ++corner) {
    double weight = 1.0;
    size_t offset = base;
    for (size_t a = 0; a < active.size(); ++a) {
      // Bit a of the corner number picks the upper or lower neighbour along active input a.
      const bool upper = (corner >> a) & 1;
      weight *= upper ? active[a].Fraction : 1.0 - active[a].Fraction;
      if (upper) offset += active[a].Stride;
    }
    for (size_t j = 0; j < outputCount; ++j) sums[j] += weight * FSamples[offset + j];
  }

  const double maxSample = std::ldexp(1.0, FBitsPerSample) - 1.0;
  outputs.assign(outputCount, 0.0);
  for (size_t j = 0; j < outputCount; ++j) {
    const double lo = FDecode[2 * j], hi = FDecode[2 * j + 1];
    // Scales 0..maxSample onto the Decode pair: an 8-bit sum of 51 with Decode 0..1 gives 51 / 255
    // = 0.2.
    outputs[j] = lo + sums[j] * (hi - lo) / maxSample;
  }
  // Comes last because Decode may reach beyond Range.
  LimitToRange(outputs);
}

}  // namespace quarvel::render
