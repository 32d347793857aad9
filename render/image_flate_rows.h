// Rows of a Flate-compressed image inflated as they are read: a large
// image then never holds its whole sample data at once, only one row and
// zlib's window. The bytes are those the whole-stream inflate gives, cut
// at the same output cap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/bytes.h"
#include "render/image_row_source.h"

struct z_stream_s;

namespace quarvel::render {

class TPDFFlateRows final : public TPDFRowSource {
 public:
  // compressed is the stream's data after decryption, borrowed: it
  // outlives the rows.
  explicit TPDFFlateRows(pdf::TBytesView compressed);
  ~TPDFFlateRows() override;
  TPDFFlateRows(const TPDFFlateRows&) = delete;
  TPDFFlateRows& operator=(const TPDFFlateRows&) = delete;

  // Inflates row y of rows rowBytes long into out and returns how many of
  // its bytes the data holds (0 past its end). Rows are read in order;
  // going back starts the inflate over.
  size_t Read(int y, uint8_t* out, size_t rowBytes) override;

  // True when the data inflates to no byte at all (damaged from its start).
  static bool InflatesToNothing(pdf::TBytesView compressed);

 private:
  void Start();
  // Inflates up to count bytes into out (nullptr: thrown away); returns
  // how many came.
  size_t Inflate(uint8_t* out, size_t count);

  pdf::TBytesView FCompressed;
  z_stream_s* FStream = nullptr;
  int64_t FNextRow = 0;
  size_t FProduced = 0;
  bool FEnded = false;
  std::vector<uint8_t> FSkip;
};

}  // namespace quarvel::render
