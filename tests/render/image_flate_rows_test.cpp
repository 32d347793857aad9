// Image rows inflated one at a time give exactly the bytes of the
// whole-stream inflate, row for row, however the data is damaged and in
// whatever order the rows are read.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "pdf/syntax/filters.h"
#include "render/image_flate_rows.h"
#include "render/image_samples.h"

namespace quarvel::render {
namespace {

std::string Deflate(const std::string& raw) {
  uLongf size = compressBound(raw.size());
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
  packed.resize(size);
  return packed;
}

// Samples that do not repeat, so that any misplaced byte shows.
std::string Samples(size_t count) {
  std::string raw(count, '\0');
  uint32_t v = 12345;
  for (char& c : raw) {
    v = v * 1103515245u + 12345u;
    c = static_cast<char>(v >> 16);
  }
  return raw;
}

// Row y of the whole-stream result, completed with zeros past its end.
std::string ExpectedRow(const std::string& whole, int y, size_t rowBytes) {
  std::string row(rowBytes, '\0');
  const size_t start = y * rowBytes;
  if (start < whole.size()) std::memcpy(row.data(), whole.data() + start, std::min(rowBytes, whole.size() - start));
  return row;
}

TEST(FlateRowsTest, RowsMatchTheWholeStreamInflate) {
  const size_t rowBytes = 301;
  const int rows = 200;
  const std::string packed = Deflate(Samples(rowBytes * rows));
  std::string damaged = packed;
  damaged[damaged.size() / 2] ^= 0x5A;
  damaged[damaged.size() / 2 + 1] ^= 0x33;
  struct Case {
    const char* name;
    std::string data;
  } cases[] = {
      {"whole", packed},
      {"cut in the middle", packed.substr(0, packed.size() / 2)},
      {"damaged in the middle", damaged},
      {"no zlib header", packed.substr(2)},
      {"empty", ""},
      {"stream shorter than the rows", Deflate(Samples(rowBytes * 10 + 17))},
  };
  for (const Case& c : cases) {
    const std::string whole = filters::InflateData(c.data);
    // Read in order, every row.
    TPDFFlateRows inOrder(c.data);
    std::string row(rowBytes, '\0');
    for (int y = 0; y < rows; ++y) {
      std::fill(row.begin(), row.end(), '\0');
      const size_t got = inOrder.Read(y, reinterpret_cast<uint8_t*>(row.data()), rowBytes);
      const size_t start = y * rowBytes;
      EXPECT_EQ(got, start < whole.size() ? std::min(rowBytes, whole.size() - start) : 0) << c.name << " row " << y;
      ASSERT_EQ(row, ExpectedRow(whole, y, rowBytes)) << c.name << " row " << y;
    }
    // Skipping ahead and going back.
    TPDFFlateRows jumping(c.data);
    for (int y : {150, 3, 4, 199, 0}) {
      std::fill(row.begin(), row.end(), '\0');
      jumping.Read(y, reinterpret_cast<uint8_t*>(row.data()), rowBytes);
      ASSERT_EQ(row, ExpectedRow(whole, y, rowBytes)) << c.name << " jump to row " << y;
    }
    EXPECT_EQ(TPDFFlateRows::InflatesToNothing(c.data), whole.empty()) << c.name;
  }
}

// A sample grid read through rows hands out every row as packed bytes,
// completed with zeros where the data stops, so that one-bit scans can be
// summed a block of bits at once whether their samples lie whole in
// memory or come a row at a time.
TEST(FlateRowsTest, GridRowsComeAsPackedBytes) {
  const int width = 75, rows = 40;
  const size_t rowBytes = (width + 7) / 8;
  const std::string samples = Samples(rowBytes * 25 + 3);  // 25 rows and a bit
  const std::string packed = Deflate(samples);
  TPDFSampleGrid grid;
  grid.Width = width;
  grid.Height = rows;
  grid.Bits = 1;
  grid.RowBytes = rowBytes;
  grid.Rows = std::make_unique<TPDFFlateRows>(packed);
  for (int y = 0; y < rows; ++y) {
    const uint8_t* row = grid.Row(y);
    ASSERT_NE(row, nullptr) << y;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(row), rowBytes), ExpectedRow(samples, y, rowBytes)) << y;
  }
  EXPECT_EQ(grid.Row(rows), nullptr);
  EXPECT_EQ(grid.Row(-1), nullptr);
  // Unpacking goes back to the start and gives the same samples.
  std::vector<uint8_t> unpacked(width);
  for (int y : {0, 24, 25, 39}) {
    grid.Unpack(y, unpacked.data());
    const std::string expected = ExpectedRow(samples, y, rowBytes);
    for (int x = 0; x < width; ++x)
      ASSERT_EQ(unpacked[x], (uint8_t(expected[x / 8]) >> (7 - x % 8)) & 1) << y << "," << x;
  }
}

}  // namespace
}  // namespace quarvel::render
