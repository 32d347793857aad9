// TIFF and PNG predictors, undone in place on decoded rows.
#include <cstdlib>
#include <cstring>

#include "pdf/syntax/filters.h"
#include "base/limits.h"

namespace quarvel::filters {

namespace {

using Byte = unsigned char;

// Row geometry; RowBytes is 0 when the parameters give no usable row.
struct TRowShape {
  size_t RowBytes = 0;
  size_t PixelBytes = 1;  // distance to the "left" byte for PNG rows
};

TRowShape GetRowShape(const TPDFFilterParms& parms) {
  TRowShape shape;
  if (parms.Colors <= 0 || parms.BitsPerComponent <= 0 || parms.Columns <= 0)
    return shape;
  // Both factors are below 2^31, so the product fits 64 bits.
  uint64_t pixelBits = uint64_t(parms.Colors) * uint64_t(parms.BitsPerComponent);
  constexpr uint64_t kMaxRowBits = uint64_t(limits::kMaxPredictorRowBytes) * 8;
  if (pixelBits > kMaxRowBits || uint64_t(parms.Columns) > kMaxRowBits / pixelBits)
    return shape;
  shape.RowBytes = static_cast<size_t>((pixelBits * uint64_t(parms.Columns) + 7) / 8);
  shape.PixelBytes = static_cast<size_t>((pixelBits + 7) / 8);
  return shape;
}

// The neighbour closest to left + up - upLeft; ties prefer left, then up.
inline Byte Paeth(int left, int up, int upLeft) {
  int pa = std::abs(up - upLeft);            // distance of the estimate to left
  int pb = std::abs(left - upLeft);          // ... to up
  int pc = std::abs(left + up - 2 * upLeft);  // ... to upLeft
  if (pa <= pb && pa <= pc)
    return Byte(left);
  return pb <= pc ? Byte(up) : Byte(upLeft);
}

// Decodes one PNG row of n bytes from src into dst. prev is the decoded row
// above (nullptr for the first row); left neighbours come from dst itself.
// src may lie after dst in the same buffer: each source byte is read before
// any write can reach it.
void UndoPngRow(int type, const Byte* src, Byte* dst, const Byte* prev, size_t n,
                size_t bpp) {
  size_t head = bpp < n ? bpp : n;  // bytes without a left neighbour
  switch (type) {
    case 1:  // Sub
      for (size_t i = 0; i < head; ++i)
        dst[i] = src[i];
      for (size_t i = head; i < n; ++i)
        dst[i] = Byte(src[i] + dst[i - bpp]);
      return;
    case 2:  // Up
      if (!prev)
        break;
      for (size_t i = 0; i < n; ++i)
        dst[i] = Byte(src[i] + prev[i]);
      return;
    case 3:  // Average
      if (!prev) {
        for (size_t i = 0; i < head; ++i)
          dst[i] = src[i];
        for (size_t i = head; i < n; ++i)
          dst[i] = Byte(src[i] + (dst[i - bpp] >> 1));
      } else {
        for (size_t i = 0; i < head; ++i)
          dst[i] = Byte(src[i] + (prev[i] >> 1));
        for (size_t i = head; i < n; ++i)
          dst[i] = Byte(src[i] + ((unsigned(dst[i - bpp]) + prev[i]) >> 1));
      }
      return;
    case 4:  // Paeth; without a row above it reduces to Sub
      if (!prev) {
        for (size_t i = 0; i < head; ++i)
          dst[i] = src[i];
        for (size_t i = head; i < n; ++i)
          dst[i] = Byte(src[i] + dst[i - bpp]);
      } else {
        for (size_t i = 0; i < head; ++i)
          dst[i] = Byte(src[i] + prev[i]);
        for (size_t i = head; i < n; ++i)
          dst[i] = Byte(src[i] + Paeth(dst[i - bpp], prev[i], prev[i - bpp]));
      }
      return;
    default:  // None, and unknown types: the row as it stands
      break;
  }
  std::memmove(dst, src, n);
}

// PNG rows: a type byte before every row. The output is written over the
// input from the front; it never overtakes the bytes still to be read.
void UndoPng(std::string& data, const TRowShape& shape) {
  Byte* buf = reinterpret_cast<Byte*>(data.data());
  size_t len = data.size();
  size_t in = 0;
  size_t out = 0;
  const Byte* prev = nullptr;
  while (in < len) {
    int type = buf[in++];
    size_t n = len - in < shape.RowBytes ? len - in : shape.RowBytes;
    UndoPngRow(type, buf + in, buf + out, prev, n, shape.PixelBytes);
    prev = buf + out;
    in += n;
    out += n;
  }
  data.resize(out);
}

// TIFF rows: each sample gets the sample one pixel to its left added,
// modulo 2^bits. Samples are packed most significant bits first.
// Padding bits after the last sample of a row are left as they are.
void UndoTiffRow(Byte* row, size_t n, int bits, size_t colors, size_t rowSamples) {
  if (bits == 8) {
    for (size_t i = colors; i < n; ++i)
      row[i] = Byte(row[i] + row[i - colors]);
    return;
  }
  if (bits == 16) {
    size_t stride = colors * 2;
    for (size_t i = stride; i + 1 < n; i += 2) {
      unsigned v = (unsigned(row[i]) << 8 | row[i + 1]) +
                   (unsigned(row[i - stride]) << 8 | row[i - stride + 1]);
      row[i] = Byte(v >> 8);
      row[i + 1] = Byte(v);
    }
    return;
  }
  // 1, 2 or 4 bits: sample s lives at bit s * bits from the top of the row.
  const unsigned mask = (1u << bits) - 1;
  const size_t perByte = size_t(8 / bits);
  const size_t samples = n * perByte < rowSamples ? n * perByte : rowSamples;
  auto shiftOf = [&](size_t s) { return unsigned(8 - bits - int(s % perByte) * bits); };
  for (size_t s = colors; s < samples; ++s) {
    size_t l = s - colors;
    unsigned left = (row[l / perByte] >> shiftOf(l)) & mask;
    Byte& b = row[s / perByte];
    unsigned shift = shiftOf(s);
    unsigned v = (((b >> shift) & mask) + left) & mask;
    b = Byte((b & ~(mask << shift)) | (v << shift));
  }
}

void UndoTiff(std::string& data, const TRowShape& shape, const TPDFFilterParms& parms) {
  int bits = parms.BitsPerComponent;
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16)
    return;
  size_t colors = size_t(parms.Colors);
  // Fits: the row shape bounds Colors * Columns * bits.
  size_t rowSamples = colors * size_t(parms.Columns);
  Byte* buf = reinterpret_cast<Byte*>(data.data());
  for (size_t pos = 0; pos < data.size(); pos += shape.RowBytes) {
    size_t n = data.size() - pos < shape.RowBytes ? data.size() - pos : shape.RowBytes;
    UndoTiffRow(buf + pos, n, bits, colors, rowSamples);
  }
}

}  // namespace

void UndoPredictorInPlace(std::string& data, const TPDFFilterParms& parms) {
  if (parms.Predictor != 2 && parms.Predictor < 10)
    return;
  TRowShape shape = GetRowShape(parms);
  if (shape.RowBytes == 0)
    return;
  if (parms.Predictor == 2)
    UndoTiff(data, shape, parms);
  else
    UndoPng(data, shape);
}

}  // namespace quarvel::filters
