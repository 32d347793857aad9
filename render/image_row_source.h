// Rows of image samples that a codec or inflater gives as they are read,
// so that a decoded image need not lie whole in memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quarvel::render {

class TPDFRowSource {
 public:
  virtual ~TPDFRowSource() = default;
  // Writes row y of rows rowBytes long into out and returns how many of
  // its bytes the data holds (0 past its end). Rows are read in order;
  // going back may start the decoding over.
  virtual size_t Read(int y, uint8_t* out, size_t rowBytes) = 0;
};

}  // namespace quarvel::render
