// Coverage masks: building them, painting brushes through them, and
// images scaled by them.
#include <gtest/gtest.h>

#include "tests/draw/draw_test_util.h"

namespace quarvel::draw {
namespace {

using test::CountColor;
using test::kBlue;
using test::kGreen;
using test::kRed;
using test::WhiteBitmap;

// A 2 x 2 checker: the upper-left and lower-right pixels covered.
std::unique_ptr<Mask> Checker() {
  const uint8_t bits[] = {0x80, 0x40};
  return Mask::FromBits(bits, 2, 2, true);
}

TEST(Mask, BuiltFromBitsAlphaAndLuminosity) {
  // Rows start on a byte; the first pixel is the high bit.
  const uint8_t bits[] = {0xA0, 0xFF, 0x01, 0x00};
  auto set = Mask::FromBits(bits, 10, 2, true);
  ASSERT_NE(set, nullptr);
  const int expected_first_row[] = {255, 0, 255, 0, 0, 0, 0, 0, 255, 255};
  for (int x = 0; x < 10; ++x) EXPECT_EQ(set->At(x, 0), expected_first_row[x]) << x;
  EXPECT_EQ(set->At(7, 1), 255);
  EXPECT_EQ(set->At(8, 1), 0);
  auto clear = Mask::FromBits(bits, 10, 2, false);
  EXPECT_EQ(clear->At(0, 0), 0);
  EXPECT_EQ(clear->At(1, 0), 255);
  // Fewer bytes than the rows need: refused.
  EXPECT_EQ(Mask::FromBits(std::span(bits, 3), 10, 2, true), nullptr);

  auto image = Image::Create(4, 1);
  image->SetPixel(0, 0, kWhite);
  image->SetPixel(1, 0, MakeArgb(128, 0, 0, 0));
  image->SetPixel(2, 0, kGreen);
  auto alpha = Mask::FromAlpha(*image);
  EXPECT_EQ(alpha->At(0, 0), 255);
  EXPECT_EQ(alpha->At(1, 0), 128);
  EXPECT_EQ(alpha->At(3, 0), 0);
  // Over a white backdrop: white stays 255, half-covered black is half
  // bright, green counts 0.59, nothing at all shows the backdrop.
  auto lum = Mask::FromLuminosity(*image, kWhite);
  EXPECT_EQ(lum->At(0, 0), 255);
  EXPECT_NEAR(lum->At(1, 0), 127, 1);
  EXPECT_NEAR(lum->At(2, 0), 150, 1);
  EXPECT_EQ(lum->At(3, 0), 255);
  EXPECT_EQ(Mask::FromLuminosity(*image, kBlack)->At(3, 0), 0);
}

TEST(Mask, BrushesPaintOnlyWhereTheMaskCovers) {
  auto mask = Checker();
  struct Case {
    const char* name;
    Brush brush;
  };
  auto tile = Image::Create(1, 1);
  tile->SetPixel(0, 0, kBlue);
  const Case cases[] = {
      {"solid", SolidBrush{kRed}},
      {"gradient", LinearGradientBrush{{0, 0}, {8, 0}, {{0, kRed}, {1, kRed}}, GradientExtend::kPad, {}}},
      {"texture", TextureBrush{tile.get(), Matrix{}, Sampling::kNearest}},
  };
  for (const Case& c : cases) {
    const Argb colour = std::holds_alternative<TextureBrush>(c.brush) ? kBlue : kRed;
    auto bitmap = WhiteBitmap(8, 8);
    Graphics g(*bitmap);
    g.FillMask(*mask, {0, 0}, {8, 0}, {0, 8}, c.brush, Sampling::kNearest);
    EXPECT_EQ(CountColor(*bitmap, colour, 0, 0, 4, 4), 16) << c.name;
    EXPECT_EQ(CountColor(*bitmap, colour, 4, 4, 4, 4), 16) << c.name;
    EXPECT_EQ(CountColor(*bitmap, kWhite, 4, 0, 4, 4), 16) << c.name;
    EXPECT_EQ(CountColor(*bitmap, kWhite, 0, 4, 4, 4), 16) << c.name;
    EXPECT_EQ(g.skipped(), 0u) << c.name;
  }
}

TEST(Mask, MaskedPaintKeepsToTheClipAndTurns) {
  auto mask = Checker();
  auto bitmap = WhiteBitmap(8, 8);
  Graphics g(*bitmap);
  g.IntersectClip(test::RectPath(0, 0, 2, 8));
  g.FillMask(*mask, {0, 0}, {8, 0}, {0, 8}, SolidBrush{kRed}, Sampling::kNearest);
  EXPECT_EQ(CountColor(*bitmap, kRed), 8);  // columns 0 and 1 of the upper-left quarter
  g.ResetClip();

  // Mirrored left to right: the covered pixels swap sides.
  bitmap->Fill(kWhite);
  g.FillMask(*mask, {8, 0}, {0, 0}, {8, 8}, SolidBrush{kRed}, Sampling::kNearest);
  EXPECT_EQ(CountColor(*bitmap, kRed, 4, 0, 4, 4), 16);
  EXPECT_EQ(CountColor(*bitmap, kRed, 0, 0, 4, 4), 0);

  // A mask onto a line or NaN is refused like an image.
  g.FillMask(*mask, {0, 0}, {4, 4}, {8, 8}, SolidBrush{kRed}, Sampling::kNearest);
  EXPECT_EQ(g.skipped(), 1u);
}

TEST(Mask, ImagesAreScaledByMaskAndOpacity) {
  auto image = Image::Create(2, 1);
  image->SetPixel(0, 0, kRed);
  image->SetPixel(1, 0, kBlue);
  // Half opacity over white gives the colour halfway to white.
  auto half = image->Masked(nullptr, 128);
  auto bitmap = WhiteBitmap(2, 1);
  Graphics g(*bitmap);
  g.DrawImage(*half, Rect{0, 0, 2, 1}, Sampling::kNearest);
  EXPECT_EQ(bitmap->Pixel(0, 0), MakeRgb(255, 127, 127));
  EXPECT_EQ(bitmap->Pixel(1, 0), MakeRgb(127, 127, 255));

  // A mask finer than the image: the copy takes the mask's size, each
  // image pixel spread over the mask pixels it covers.
  const uint8_t bits[] = {0x50};  // 0 1 0 1
  auto mask = Mask::FromBits(bits, 4, 1, true);
  auto masked = image->Masked(mask.get(), 255);
  ASSERT_EQ(masked->width(), 4);
  EXPECT_EQ(masked->Pixel(0, 0), 0u);
  EXPECT_EQ(masked->Pixel(1, 0), kRed);
  EXPECT_EQ(masked->Pixel(2, 0), 0u);
  EXPECT_EQ(masked->Pixel(3, 0), kBlue);
}

}  // namespace
}  // namespace quarvel::draw
