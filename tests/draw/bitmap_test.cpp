/*
 * Checks bitmaps from three sides: which sizes can be created, how pixels lie in memory and in an
 * encoded BMP, and how the pixel memory block behaves on its own. The layout tests write through
 * one route (a fill, a packed row, a single pixel) and read back through another, so a swapped
 * channel or row shows. The memory tests go through sizes around 2 MiB, where a page block changes
 * to its own mapping, and end with a bitmap well above that size.
 */
#include <gtest/gtest.h>

#include <algorithm>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "base/limits.h"
#include "platform/draw/pixel_memory.h"
#include "tests/draw/draw_test_util.h"

namespace quarvel::draw {
namespace {

// Reads four bytes, lowest first. The top byte is widened before its shift because a value of 128
// or more would otherwise reach the sign bit of an int. The caller must make sure that at + 3 lies
// inside the vector.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(Bitmap, SizesWithinLimits) {
  struct Case {
    int width, height;
    bool created;
  };
  const int side = limits::kMaxBitmapSide;
  const Case cases[] = {
      {0, 0, true},       {3, 2, true},         {side, 1, true},
      {side + 1, 1, false}, {1, side + 1, false}, {-1, 5, false},
      {20000, 20000, false},  // both sides allowed, too many pixels
  };
  for (const Case& c : cases) {
    auto bitmap = Bitmap::Create(c.width, c.height);
    EXPECT_EQ(bitmap != nullptr, c.created) << c.width << "x" << c.height;
    if (bitmap) {
      // The row just past the last one is null; for the 0 x 0 bitmap that is row 0 itself.
      EXPECT_EQ(bitmap->Row(c.height), nullptr);
    }
  }
}

TEST(Bitmap, RowsAreBlueGreenRed) {
  auto bitmap = Bitmap::Create(3, 2);
  Graphics g(*bitmap);
  g.FillRect({0, 1, 1, 1}, SolidBrush{MakeRgb(10, 20, 30)});
  const uint8_t* row = bitmap->Row(1);
  EXPECT_EQ(row[0], 30);
  EXPECT_EQ(row[1], 20);
  EXPECT_EQ(row[2], 10);

  const uint8_t packed[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  bitmap->WriteRow24(0, packed);
  // Pixel 1 takes packed bytes 3 to 5, which are 4, 5, 6 as blue, green and red.
  EXPECT_EQ(bitmap->Pixel(1, 0), MakeRgb(6, 5, 4));
  uint8_t back[9] = {};
  bitmap->ReadRow24(0, back);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 9), std::vector<uint8_t>(packed, packed + 9));

  auto copy = bitmap->Clone();
  bitmap->Fill(kWhite);
  // Row 1 was not touched by the row write above, and the clone keeps it although the source has
  // since been filled.
  EXPECT_EQ(copy->Pixel(0, 1), MakeRgb(10, 20, 30));
  for (const Argb colour : {kWhite, kBlack, MakeRgb(10, 20, 30)}) {
    bitmap->Fill(colour);
    for (const auto& [x, y] : {std::pair{0, 0}, {2, 0}, {0, 1}, {2, 1}}) EXPECT_EQ(bitmap->Pixel(x, y), colour);
    // Pixels take four bytes, so index 11 is 2 * 4 + 3, the last byte of the third pixel.
    EXPECT_EQ(bitmap->Row(1)[11], 0xFF);  // the unused byte
  }
}

TEST(Bitmap, BmpHeaderAndBottomUpPaddedRows) {
  auto bitmap = Bitmap::Create(3, 2);
  bitmap->Fill(kWhite);
  bitmap->SetPixel(0, 1, MakeRgb(1, 2, 3));  // first pixel of the bottom row
  const std::vector<uint8_t> bmp = EncodeBmp(*bitmap, 3780);
  // Three pixels make 9 bytes, padded to 12 so that each row is a multiple of four.
  ASSERT_EQ(bmp.size(), 54u + 2 * 12);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(Le32(bmp, 2), bmp.size());
  EXPECT_EQ(Le32(bmp, 10), 54u);   // pixel data offset
  EXPECT_EQ(Le32(bmp, 14), 40u);   // information header size
  EXPECT_EQ(Le32(bmp, 18), 3u);    // width
  EXPECT_EQ(Le32(bmp, 22), 2u);    // height, positive: bottom-up
  // Two 16-bit fields read as one number, the first in the low half.
  EXPECT_EQ(Le32(bmp, 26), 1u | 24u << 16);  // one plane, 24 bits a pixel
  EXPECT_EQ(Le32(bmp, 30), 0u);    // uncompressed
  EXPECT_EQ(Le32(bmp, 34), 24u);
  EXPECT_EQ(Le32(bmp, kBmpXPelsPerMeterOffset), 3780u);
  EXPECT_EQ(Le32(bmp, kBmpYPelsPerMeterOffset), 3780u);
  EXPECT_EQ(Le32(bmp, 46), 0u);
  EXPECT_EQ(Le32(bmp, 50), 0u);
  const uint8_t bottom_row[12] = {3, 2, 1, 255, 255, 255, 255, 255, 255, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(bmp.begin() + 54, bmp.begin() + 66),
            std::vector<uint8_t>(bottom_row, bottom_row + 12));

  EXPECT_EQ(EncodeBmp(*Bitmap::Create(0, 0)).size(), 54u);
}

}  // namespace
}  // namespace quarvel::draw

namespace quarvel::draw::internal {
namespace {

// Page bitmaps of a huge page or more are mapped on their own; every block
// is zeroed and usable to its last byte, whichever way it was had.
TEST(PixelMemory, BlocksAreZeroedAndWholeEitherWay) {
  const size_t huge = size_t(2) << 20;
  for (const size_t bytes : {size_t(0), size_t(1), size_t(4095), huge - 1, huge, huge + 1, 3 * huge + 77}) {
    for (const PixelUse use : {PixelUse::Working, PixelUse::Page}) {
      PixelMemory block = PixelMemory::Allocate(bytes, use);
      ASSERT_TRUE(block) << bytes;
      // A request for 0 bytes must still give one usable byte, which also keeps size - 1 from
      // wrapping.
      const size_t size = std::max<size_t>(bytes, 1);
      size_t nonzero = 0;
      for (size_t i = 0; i < size; i += 997) nonzero += block.data()[i] != 0;
      // The stride of 997 can miss the last byte, so it is added here.
      EXPECT_EQ(nonzero + block.data()[size - 1], 0u) << bytes;
      block.data()[0] = block.data()[size - 1] = 0xAB;
#ifndef _WIN32
      const bool mapped = use == PixelUse::Page && bytes >= huge;
      EXPECT_EQ(block.mapped() != 0, mapped) << bytes;
      if (mapped) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block.data()) % huge, 0u);
        EXPECT_GE(block.mapped(), bytes);
        // No more than the block's small pages: a page bitmap holds its
        // own size, not a whole number of huge pages.
        const size_t small = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        // Rounds up to whole small pages: with 4096-byte pages, 3 * huge + 77 = 6291533 becomes
        // 6295552.
        EXPECT_EQ(block.mapped(), (bytes + small - 1) / small * small) << bytes;
      }
#endif
      PixelMemory moved = std::move(block);
      EXPECT_FALSE(block);
      EXPECT_EQ(moved.data()[size - 1], 0xAB);
    }
  }
}

TEST(PixelMemory, APageBitmapOfAHugePageOrMoreIsBlackAndDrawsToItsLastRow) {
  // At four bytes a pixel this is 8699840 bytes.
  auto bitmap = Bitmap::Create(1240, 1754);  // A4 at 150 dpi: 8.7 MB
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Pixel(0, 0), kBlack);
  EXPECT_EQ(bitmap->Pixel(1239, 1753), kBlack);
  Graphics g(*bitmap);
  g.FillRect({0, 1750, 1240, 4}, SolidBrush{MakeRgb(10, 20, 30)});
  EXPECT_EQ(bitmap->Pixel(1239, 1753), MakeRgb(10, 20, 30));
  // The fill covers rows 1750 to 1753, so this is the row just above it.
  EXPECT_EQ(bitmap->Pixel(1239, 1749), kBlack);
  auto copy = bitmap->Clone();
  EXPECT_EQ(copy->Pixel(1239, 1753), MakeRgb(10, 20, 30));
}

}  // namespace
}  // namespace quarvel::draw::internal
