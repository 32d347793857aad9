// Sample rows and box reduction of images.
#include "render/image_samples.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "base/limits.h"

namespace quarvel::render {

// Takes packed image rows to one byte per sample and shrinks large images by averaging square
// blocks. SampleRowBytes gives the stride, rounded up to whole bytes: 10 one-bit samples take 2
// bytes. Row finds a row by that stride and Unpack widens it into the interleaved layout that
// AddRow takes. ReductionFactor picks the block size for a TPDFBoxReducer, which keeps running
// sums between calls, so rows must go in from top to bottom without gaps.
size_t SampleRowBytes(int64_t width, int components, int bits) {
  if (width <= 0 || components <= 0 || bits <= 0) return 0;
  const int64_t rowBits = width * components * bits;
  if (rowBits / width != int64_t(components) * bits) return 0;
  return static_cast<size_t>((rowBits + 7) / 8);
}

const uint8_t* TPDFSampleGrid::Row(int y) const {
  if (Rows != nullptr) {
    // Each row is read once, in order: a row the data holds in part or
    // not at all is completed with zeros here, as Unpack completes it.
    if (y < 0 || y >= Height) return nullptr;
    RowBuffer.assign(RowBytes, 0);
    Rows->Read(y, RowBuffer.data(), RowBytes);
    return RowBuffer.data();
  }
  const uint8_t* base = Owned.empty() ? reinterpret_cast<const uint8_t*>(View.data()) : Owned.data();
  const size_t size = Owned.empty() ? View.size() : Owned.size();
  const size_t start = static_cast<size_t>(y) * RowBytes;
  if (y < 0 || start + RowBytes > size) return nullptr;
  return base + start;
}

namespace {

// One row of packed samples into one byte a sample.
void UnpackRow(const uint8_t* row, size_t count, int bits, uint8_t* out) {
  switch (bits) {
    case 8:
      std::memcpy(out, row, count);
      return;
    case 16:
      for (size_t i = 0; i < count; ++i) out[i] = row[2 * i];
      return;
    case 1:
      for (size_t i = 0; i < count; ++i) out[i] = (row[i >> 3] >> (7 - (i & 7))) & 1;
      return;
    case 2:
      for (size_t i = 0; i < count; ++i) out[i] = (row[i >> 2] >> (6 - 2 * (i & 3))) & 3;
      return;
    case 4:
      for (size_t i = 0; i < count; ++i) out[i] = (row[i >> 1] >> (4 - 4 * (i & 1))) & 15;
      return;
    default:
      std::memset(out, 0, count);
  }
}

}  // namespace

void TPDFSampleGrid::Unpack(int y, uint8_t* out) const {
  const size_t count = static_cast<size_t>(Width) * Components;
  if (Rows != nullptr) {
    // A row the data holds in part is completed with zeros, as below.
    std::vector<uint8_t>& row = RowBuffer;
    row.assign(RowBytes, 0);
    if (Rows->Read(y, row.data(), RowBytes) == 0) {
      std::memset(out, 0, count);
      return;
    }
    UnpackRow(row.data(), count, Bits, out);
    return;
  }
  const uint8_t* row = Row(y);
  if (row == nullptr) {
    // A row the data does not hold (or holds in part) reads as zeros.
    std::memset(out, 0, count);
    const uint8_t* base = Owned.empty() ? reinterpret_cast<const uint8_t*>(View.data()) : Owned.data();
    const size_t size = Owned.empty() ? View.size() : Owned.size();
    const size_t start = static_cast<size_t>(y) * RowBytes;
    if (y < 0 || start >= size) return;
    std::vector<uint8_t> partial(RowBytes, 0);
    std::memcpy(partial.data(), base + start, size - start);
    UnpackRow(partial.data(), count, Bits, out);
    return;
  }
  UnpackRow(row, count, Bits, out);
}

// Sizes round up: width 10 with factor 4 gives 3 columns, the last averaging 2 pixels. FFactor
// must stay declared before the output sizes, which are computed from it.
TPDFBoxReducer::TPDFBoxReducer(int width, int height, int channels, int factor)
    : FWidth(width),
      FHeight(height),
      FChannels(channels),
      FFactor(std::max(factor, 1)),
      FOutWidth((width + FFactor - 1) / FFactor),
      FOutHeight((height + FFactor - 1) / FFactor),
      FSums(static_cast<size_t>(FOutWidth) * channels, 0),
      FOut(static_cast<size_t>(FOutWidth) * channels, 0) {}

const uint8_t* TPDFBoxReducer::AddRow(int y, const uint8_t* row) {
  if (FFactor == 1) return row;
  // Column blocks of FFactor pixels each add into one sum.
  const uint8_t* p = row;
  uint32_t* sum = FSums.data();
  if (FChannels == 4) {
    for (int ox = 0; ox < FOutWidth; ++ox, sum += 4) {
      const int columns = std::min(FFactor, FWidth - ox * FFactor);
      uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
      for (int k = 0; k < columns; ++k, p += 4) {
        s0 += p[0];
        s1 += p[1];
        s2 += p[2];
        s3 += p[3];
      }
      sum[0] += s0;
      sum[1] += s1;
      sum[2] += s2;
      sum[3] += s3;
    }
  } else if (FChannels == 3) {
    for (int ox = 0; ox < FOutWidth; ++ox, sum += 3) {
      const int columns = std::min(FFactor, FWidth - ox * FFactor);
      uint32_t s0 = 0, s1 = 0, s2 = 0;
      for (int k = 0; k < columns; ++k, p += 3) {
        s0 += p[0];
        s1 += p[1];
        s2 += p[2];
      }
      sum[0] += s0;
      sum[1] += s1;
      sum[2] += s2;
    }
  } else if (FChannels == 1) {
    for (int ox = 0; ox < FOutWidth; ++ox, ++sum) {
      const int columns = std::min(FFactor, FWidth - ox * FFactor);
      uint32_t s0 = 0;
      for (int k = 0; k < columns; ++k) s0 += p[k];
      p += columns;
      *sum += s0;
    }
  } else {
    for (int ox = 0; ox < FOutWidth; ++ox, sum += FChannels) {
      const int columns = std::min(FFactor, FWidth - ox * FFactor);
      for (int k = 0; k < columns; ++k, p += FChannels) {
        for (int c = 0; c < FChannels; ++c) sum[c] += p[c];
      }
    }
  }
  return FinishRow(y);
}

namespace {

// The 1 bits of each byte value.
constexpr std::array<uint8_t, 256> kOnes = [] {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(std::popcount(static_cast<unsigned>(i)));
  return t;
}();

// The 1 bits among count bits of row from bit `first` on; the row holds
// `bytes` bytes, and bits past them count as 0.
uint32_t OnesIn(const uint8_t* row, size_t bytes, size_t first, int count) {
  const size_t at = first >> 3;
  const int shift = static_cast<int>(first & 7);
  if (count <= 8 && at + 2 <= bytes) {
    // The usual blocks (a few bits) from the two bytes that hold them.
    const uint32_t pair = uint32_t(row[at]) << 8 | row[at + 1];
    return kOnes[(pair >> (16 - shift - count)) & ((1u << count) - 1)];
  }
  uint32_t ones = 0;
  while (count > 0) {
    // A window of 64 bits from the byte of `first`, of which up to 56 are
    // taken.
    const size_t from = first >> 3;
    uint64_t window = 0;
    for (size_t i = 0; i < 8; ++i) window = window << 8 | (from + i < bytes ? row[from + i] : 0);
    const int take = std::min(count, 56);
    window <<= first & 7;
    ones += static_cast<uint32_t>(std::popcount(window >> (64 - take)));
    first += static_cast<size_t>(take);
    count -= take;
  }
  return ones;
}

}  // namespace

const uint8_t* TPDFBoxReducer::AddBitRow(int y, const uint8_t* bits, uint8_t zero, uint8_t one) {
  const size_t bytes = (static_cast<size_t>(FWidth) + 7) / 8;
  uint32_t* sum = FSums.data();
  int ox = 0;
  if (FFactor <= 8) {
    // Whole blocks of a few bits, each read from the two bytes that hold
    // it: the block's sum is its zeros' plus its ones' values.
    const int whole = FWidth / FFactor;
    const uint32_t mask = (1u << FFactor) - 1, base = static_cast<uint32_t>(FFactor) * zero;
    const uint32_t step = static_cast<uint32_t>(one) - zero;  // modulo 2^32, exact in the sum
    size_t bit = 0;
    for (; ox < whole; ++ox, bit += static_cast<size_t>(FFactor)) {
      const size_t at = bit >> 3;
      if (at + 2 > bytes) break;
      const uint32_t pair = uint32_t(bits[at]) << 8 | bits[at + 1];
      sum[ox] += base + kOnes[(pair >> (16 - (bit & 7) - FFactor)) & mask] * step;
    }
  }
  for (; ox < FOutWidth; ++ox) {
    const int columns = std::min(FFactor, FWidth - ox * FFactor);
    const uint32_t ones = OnesIn(bits, bytes, static_cast<size_t>(ox) * FFactor, columns);
    sum[ox] += ones * one + (static_cast<uint32_t>(columns) - ones) * zero;
  }
  return FinishRow(y);
}

const uint8_t* TPDFBoxReducer::FinishRow(int y) {
  ++FRowsIn;
  if (FRowsIn < FFactor && y + 1 < FHeight) return nullptr;
  // Blocks of whole columns share one area: their sums are divided by a
  // multiplication, m / 2^40 with m = ceil(2^40 / area), which gives the
  // exact quotient while sum x area stays within 2^40 (sums are at most
  // 255 x area).
  const int whole = FWidth / FFactor;
  const uint64_t area = static_cast<uint64_t>(FFactor) * FRowsIn;
  int ox = 0;
  if (area <= 65536) {
    const uint64_t m = ((uint64_t(1) << 40) + area - 1) / area;
    const uint32_t half = static_cast<uint32_t>(area / 2);
    const size_t n = static_cast<size_t>(whole) * FChannels;
    for (size_t i = 0; i < n; ++i) FOut[i] = static_cast<uint8_t>(((FSums[i] + half) * m) >> 40);
    ox = whole;
  }
  for (; ox < FOutWidth; ++ox) {
    const int columns = std::min(FFactor, FWidth - ox * FFactor);
    const uint32_t blockArea = static_cast<uint32_t>(columns * FRowsIn);
    for (int c = 0; c < FChannels; ++c) {
      const size_t i = static_cast<size_t>(ox) * FChannels + c;
      FOut[i] = static_cast<uint8_t>((FSums[i] + blockArea / 2) / blockArea);
    }
  }
  std::fill(FSums.begin(), FSums.end(), 0u);
  FRowsIn = 0;
  return FOut.data();
}

int ReductionFactor(int width, int height, double deviceWidth, double deviceHeight) {
  int factor = 1;
  if (std::isfinite(deviceWidth) && std::isfinite(deviceHeight) && deviceWidth > 0 && deviceHeight > 0) {
    const double byWidth = width / std::max(deviceWidth, 1.0);
    const double byHeight = height / std::max(deviceHeight, 1.0);
    // The smaller ratio keeps both sides sharp enough: 3000 x 2000 on 700 x 600 gives 4.28 and
    // 3.33, so 3.
    const double fit = std::floor(std::min(byWidth, byHeight));
    if (fit >= 2) factor = static_cast<int>(std::min(fit, 1024.0));
  }
  // Whatever the page needs, the result must be a bitmap we can make.
  while (int64_t((width + factor - 1) / factor) * ((height + factor - 1) / factor) > limits::kMaxBitmapPixels ||
         (width + factor - 1) / factor > limits::kMaxBitmapSide ||
         (height + factor - 1) / factor > limits::kMaxBitmapSide) {
    // This can pass the 1024 cap above, and also runs when the device size is unusable.
    ++factor;
  }
  return factor;
}

}  // namespace quarvel::render
