/*
 * Draws images of one to four pixels onto small bitmaps and reads the result back, covering
 * placement, sampling, colour keys, translucency and the conversion of bitmaps into images. The
 * drawing goes through a Graphics bound to the bitmap, and the checks then look at the bitmap
 * itself. Nearest sampling keeps colours unmixed, so the checks can compare for equality. The last
 * test compares raw row bytes as well, since it is about pixels passing over unchanged.
 */
#include <gtest/gtest.h>

#include "tests/draw/draw_test_util.h"

namespace quarvel::draw {
namespace {

using test::CountColor;
using test::kBlue;
using test::kGreen;
using test::kRed;

// Red, green on the top row; blue, white below.
std::unique_ptr<Image> FourColours() {
  // Four different colours, none of them black, so a probe tells which image pixel landed there,
  // and black tells that none did.
  auto image = Image::Create(2, 2);
  image->SetPixel(0, 0, kRed);
  image->SetPixel(1, 0, kGreen);
  image->SetPixel(0, 1, kBlue);
  image->SetPixel(1, 1, kWhite);
  return image;
}

TEST(Image, DrawsOntoParallelograms) {
  struct Probe {
    int x, y;
    Argb color;
  };
  struct Case {
    const char* name;
    Point upper_left, upper_right, lower_left;
    std::vector<Probe> probes;
  };
  // The three corners say where the image's own corners go; the fourth follows from them. In the
  // quarter turn the top row runs down the right side: device (15, 5) is a quarter along both
  // image axes, hence red. In the sheared case (2, 8) gives v = 1.6 and u = -1.2, left of the
  // image, so the bitmap's initial black remains.
  const Case cases[] = {
      {"turned a quarter clockwise", {20, 0}, {20, 20}, {0, 0},
       {{15, 5, kRed}, {15, 15, kGreen}, {5, 5, kBlue}, {5, 15, kWhite}}},
      {"mirrored", {20, 0}, {0, 0}, {20, 20},
       {{15, 5, kRed}, {5, 5, kGreen}, {15, 15, kBlue}, {5, 15, kWhite}}},
      // Sheared: device x = 5u + 5v, y = 5v for image point (u, v).
      {"sheared", {0, 0}, {10, 0}, {10, 10},
       {{4, 1, kRed}, {9, 1, kGreen}, {9, 8, kBlue}, {14, 8, kWhite}, {2, 8, kBlack}}},
  };
  auto image = FourColours();
  for (const Case& c : cases) {
    auto bitmap = Bitmap::Create(20, 20);
    Graphics g(*bitmap);
    g.DrawImage(*image, c.upper_left, c.upper_right, c.lower_left, Sampling::kNearest);
    for (const Probe& p : c.probes)
      EXPECT_EQ(bitmap->Pixel(p.x, p.y), p.color) << c.name << " at " << p.x << "," << p.y;
  }
}

TEST(Image, NearestKeepsPixelsSmoothBlends) {
  auto image = Image::Create(2, 1);
  image->SetPixel(0, 0, kRed);
  image->SetPixel(1, 0, kBlue);
  for (Sampling sampling : {Sampling::kNearest, Sampling::kSmooth}) {
    auto bitmap = Bitmap::Create(20, 4);
    Graphics g(*bitmap);
    g.DrawImage(*image, Rect{0, 0, 20, 4}, sampling);
    const int pure = CountColor(*bitmap, kRed) + CountColor(*bitmap, kBlue);
    if (sampling == Sampling::kNearest) {
      // Each image pixel is stretched to 10 x 4 device pixels, hence 40 of each colour.
      EXPECT_EQ(CountColor(*bitmap, kRed), 40);
      EXPECT_EQ(pure, 80);
    } else {
      EXPECT_LT(pure, 80);
      EXPECT_EQ(bitmap->Pixel(0, 0), kRed);  // edges do not fade
      EXPECT_EQ(bitmap->Pixel(19, 3), kBlue);
    }
  }
}

TEST(Image, ColorKeyLeavesMatchingPixelsOut) {
  auto image = Image::Create(3, 1);
  image->SetPixel(0, 0, MakeRgb(250, 5, 0));
  image->SetPixel(1, 0, kBlue);
  image->SetPixel(2, 0, MakeRgb(190, 0, 0));
  auto bitmap = test::WhiteBitmap(3, 1);
  Graphics g(*bitmap);
  // The bounds apply channel by channel: (250, 5, 0) lies within 200..255, 0..10 and 0..10 and is
  // left out, while (190, 0, 0) misses on red alone and is drawn.
  const ColorKey key{MakeRgb(200, 0, 0), MakeRgb(255, 10, 10)};
  g.DrawImage(*image, Rect{0, 0, 3, 1}, Sampling::kNearest, &key);
  EXPECT_EQ(bitmap->Pixel(0, 0), kWhite);
  EXPECT_EQ(bitmap->Pixel(1, 0), kBlue);
  EXPECT_EQ(bitmap->Pixel(2, 0), MakeRgb(190, 0, 0));
}

TEST(Image, TranslucentPixelsBlendAndBitmapsConvert) {
  auto source = test::WhiteBitmap(1, 1);
  source->SetPixel(0, 0, kGreen);
  auto opaque = Image::FromBitmap(*source);
  EXPECT_EQ(opaque->Pixel(0, 0), kGreen);

  auto half = Image::Create(1, 1);
  half->SetPixel(0, 0, MakeArgb(128, 255, 0, 0));
  EXPECT_EQ(half->Pixel(0, 0), MakeArgb(128, 255, 0, 0));
  auto bitmap = test::WhiteBitmap(2, 1);
  Graphics g(*bitmap);
  g.DrawImage(*opaque, Rect{0, 0, 1, 1}, Sampling::kNearest);
  g.DrawImage(*half, Rect{1, 0, 1, 1}, Sampling::kNearest);
  EXPECT_EQ(bitmap->Pixel(0, 0), kGreen);
  // Alpha 128 over white leaves 255 * 127 / 255 = 127 in green and blue; red is 255 on both sides.
  EXPECT_EQ(bitmap->Pixel(1, 0), MakeRgb(255, 127, 127));
}

// A transparent bitmap's pixels become an image as they are, coverage
// included; an opaque bitmap is not taken (its fourth byte is no alpha).
TEST(ImageTest, TakeTransparentKeepsPixelsAndCoverage) {
  auto cell = Bitmap::CreateTransparent(3, 2);
  {
    // The block ends the Graphics before its bitmap is moved away below.
    Graphics g(*cell);
    g.FillRect({1, 0, 1, 2}, SolidBrush{MakeArgb(128, 255, 0, 0)});
  }
  std::vector<uint8_t> before;
  // Copied before the move, as cell can't be read after it; 3 * 4 bytes a row takes in the pixels
  // alone.
  for (int y = 0; y < 2; ++y) before.insert(before.end(), cell->Row(y), cell->Row(y) + 3 * 4);
  auto image = Image::TakeTransparent(std::move(cell));
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->width(), 3);
  ASSERT_EQ(image->height(), 2);
  std::vector<uint8_t> after;
  for (int y = 0; y < 2; ++y) after.insert(after.end(), image->Row(y), image->Row(y) + 3 * 4);
  EXPECT_EQ(after, before);
  EXPECT_EQ(image->Pixel(0, 0), MakeArgb(0, 0, 0, 0));
  EXPECT_EQ(AlphaOf(image->Pixel(1, 1)), 128);

  EXPECT_EQ(Image::TakeTransparent(Bitmap::Create(2, 2)), nullptr);
  EXPECT_EQ(Image::TakeTransparent(nullptr), nullptr);
}

}  // namespace
}  // namespace quarvel::draw
