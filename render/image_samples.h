// The samples of an image as its codec (or its raw data) gives them, and
// the box reduction that brings large images down to the resolution the
// page needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/bytes.h"
#include "render/image_row_source.h"

namespace quarvel::render {

// Rows of packed samples, most significant bits first, each row starting
// on a byte.
struct TPDFSampleGrid {
  int Width = 0;
  int Height = 0;
  int Components = 1;
  int Bits = 8;  // 1, 2, 4, 8 or 16
  size_t RowBytes = 0;
  // Owned samples (codec output), or a view of the caller's data, or
  // rows decoded as they are read (Unpack then goes through the rows in
  // order).
  std::vector<uint8_t> Owned;
  pdf::TBytesView View;
  std::unique_ptr<TPDFRowSource> Rows;
  mutable std::vector<uint8_t> RowBuffer;

  // Bytes of row y, or nullptr past the data (short data reads as 0).
  // Rows read as they are decoded are completed with zeros instead, and
  // the bytes last only until the next row is asked for.
  const uint8_t* Row(int y) const;
  // Unpacks row y into one byte a sample (16-bit samples as their high
  // byte); out holds Width x Components bytes.
  void Unpack(int y, uint8_t* out) const;
};

// The row bytes of width samples of components x bits; 0 when the size
// overflows.
size_t SampleRowBytes(int64_t width, int components, int bits);

// Averages blocks of factor x factor pixels of `channels` bytes each: rows
// go in one at a time, and every factor rows (or at the last row) a
// reduced row comes out.
class TPDFBoxReducer {
 public:
  TPDFBoxReducer(int width, int height, int channels, int factor);
  int OutWidth() const { return FOutWidth; }
  int OutHeight() const { return FOutHeight; }
  // Adds input row y; returns the finished output row, or nullptr while
  // the block is not complete.
  const uint8_t* AddRow(int y, const uint8_t* row);
  // The same for one channel given as a row of 1-bit samples (most
  // significant bit first, at least (width + 7) / 8 bytes): a 0 bit
  // counts as the value zero, a 1 bit as one. Sums the bits of each block
  // at once instead of a byte a sample.
  const uint8_t* AddBitRow(int y, const uint8_t* bits, uint8_t zero, uint8_t one);

 private:
  int FWidth, FHeight, FChannels, FFactor, FOutWidth, FOutHeight;
  int FRowsIn = 0;
  std::vector<uint32_t> FSums;
  std::vector<uint8_t> FOut;
  // Ends an input row: the output row when its block is complete.
  const uint8_t* FinishRow(int y);
};

// The largest factor (at least 1) by which a width x height image can be
// divided and still give at least one sample per device pixel of a
// deviceWidth x deviceHeight area, and whose result fits
// limits::kMaxBitmapPixels.
int ReductionFactor(int width, int height, double deviceWidth, double deviceHeight);

}  // namespace quarvel::render
