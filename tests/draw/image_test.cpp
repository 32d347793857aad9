#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/draw/draw_test_util.h"

namespace quarvel::draw {
namespace {

using test::CountColor;
using test::kBlue;
using test::kGreen;
using test::kRed;

// Red, green on the top row; blue, white below.
std::unique_ptr<Image> FourColours() {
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
  EXPECT_EQ(bitmap->Pixel(1, 0), MakeRgb(255, 127, 127));
}

// A transparent bitmap drawn on becomes an image with its pixels as drawn
// (coverage kept, nothing cleared or lost); a bitmap without alpha is
// refused rather than taken with undefined alpha.
TEST(Image, TransparentBitmapsAreTakenOverAsDrawn) {
  auto cell = Bitmap::CreateTransparent(4, 3);
  {
    Graphics g(*cell);
    g.FillRect({1, 0, 2, 2}, SolidBrush{MakeArgb(255, 0, 0, 255)});
    g.FillRect({0, 2, 4, 1}, SolidBrush{MakeArgb(128, 255, 0, 0)});
  }
  std::vector<uint8_t> drawn;
  for (int y = 0; y < 3; ++y) drawn.insert(drawn.end(), cell->Row(y), cell->Row(y) + 4 * Image::kBytesPerPixel);
  auto image = Image::FromTransparentBitmap(std::move(cell));
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->width(), 4);
  ASSERT_EQ(image->height(), 3);
  for (int y = 0; y < 3; ++y) {
    EXPECT_TRUE(std::equal(image->Row(y), image->Row(y) + 4 * Image::kBytesPerPixel,
                           drawn.begin() + y * 4 * Image::kBytesPerPixel))
        << "row " << y;
  }
  EXPECT_EQ(image->Pixel(0, 0), MakeArgb(0, 0, 0, 0));
  EXPECT_EQ(image->Pixel(1, 1), kBlue);
  EXPECT_EQ(AlphaOf(image->Pixel(3, 2)), 128);
  // Drawn as a tile, the uncovered pixel shows what lies below.
  auto page = test::WhiteBitmap(4, 3);
  Graphics g(*page);
  g.DrawImage(*image, Rect{0, 0, 4, 3}, Sampling::kNearest);
  EXPECT_EQ(page->Pixel(0, 0), kWhite);
  EXPECT_EQ(page->Pixel(2, 1), kBlue);

  EXPECT_EQ(Image::FromTransparentBitmap(test::WhiteBitmap(2, 2)), nullptr);
  EXPECT_EQ(Image::FromTransparentBitmap(nullptr), nullptr);
}

// A reduced copy averages the whole source pixels each target pixel
// covers (blocks of unequal size where the sizes do not divide), every
// byte rounded to the nearest value.
TEST(Image, ReducedAveragesTheBlocksEachPixelCovers) {
  auto image = Image::Create(7, 5);
  uint32_t seed = 99;
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7 * Image::kBytesPerPixel; ++x) image->Row(y)[x] = uint8_t((seed = seed * 69069u + 1u) >> 24);
  }
  for (const auto& [w, h] : {std::pair<int, int>{3, 2}, {7, 1}, {1, 5}, {2, 2}}) {
    auto reduced = image->Reduced(w, h);
    ASSERT_NE(reduced, nullptr);
    for (int j = 0; j < h; ++j) {
      for (int i = 0; i < w; ++i) {
        const int x0 = i * 7 / w, x1 = (i + 1) * 7 / w, y0 = j * 5 / h, y1 = (j + 1) * 5 / h;
        for (int k = 0; k < Image::kBytesPerPixel; ++k) {
          uint32_t total = 0, count = 0;
          for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x, ++count) total += image->Row(y)[x * Image::kBytesPerPixel + k];
          }
          ASSERT_EQ(reduced->Row(j)[i * Image::kBytesPerPixel + k], (total + count / 2) / count)
              << w << "x" << h << " at " << i << "," << j << " byte " << k;
        }
      }
    }
  }
  EXPECT_EQ(image->Reduced(8, 5), nullptr);
  EXPECT_EQ(image->Reduced(0, 1), nullptr);
}

}  // namespace
}  // namespace quarvel::draw
