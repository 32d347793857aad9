#include <gtest/gtest.h>

#include "tests/draw/draw_test_util.h"

namespace quarvel::draw {
namespace {

using test::CountColor;
using test::kRed;
using test::WhiteBitmap;

TEST(Fill, RulesDecideOverlaps) {
  struct Case {
    FillRule rule;
    bool inner_reversed;
    bool centre_painted;
  };
  const Case cases[] = {
      {FillRule::kNonZero, false, true},   // winding 2
      {FillRule::kNonZero, true, false},   // winding 0
      {FillRule::kEvenOdd, false, false},  // crossed twice either way
      {FillRule::kEvenOdd, true, false},
  };
  for (const Case& c : cases) {
    auto bitmap = WhiteBitmap(10, 10);
    Graphics g(*bitmap);
    Path path(c.rule);
    path.AddRect({1, 1, 8, 8});
    if (c.inner_reversed) {
      path.MoveTo({3, 3});
      path.LineTo({3, 7});
      path.LineTo({7, 7});
      path.LineTo({7, 3});
      path.Close();
    } else {
      path.AddRect({3, 3, 4, 4});
    }
    g.FillPath(path, SolidBrush{kRed});
    EXPECT_EQ(bitmap->Pixel(5, 5) == kRed, c.centre_painted)
        << int(c.rule) << " " << c.inner_reversed;
    EXPECT_EQ(bitmap->Pixel(1, 1), kRed);  // the ring is painted in every case
  }
}

TEST(Fill, AliasedEdgesArePureAntialiasedEdgesBlend) {
  for (bool antialias : {false, true}) {
    auto bitmap = WhiteBitmap(8, 4);
    Graphics g(*bitmap);
    g.SetAntialias(antialias);
    g.FillRect({0.3, 0.3, 5, 3}, SolidBrush{kRed});
    const int pure = CountColor(*bitmap, kRed) + CountColor(*bitmap, kWhite);
    if (antialias) {
      EXPECT_LT(pure, 8 * 4);
    } else {
      EXPECT_EQ(pure, 8 * 4);
      // Pixel centres 0.5 to 4.5 lie inside 0.3 to 5.3.
      EXPECT_EQ(CountColor(*bitmap, kRed, 0, 1, 8, 1), 5);
    }
  }
}

TEST(Fill, LinearGradientFollowsTransformAndExtend) {
  for (GradientExtend extend : {GradientExtend::kPad, GradientExtend::kRepeat}) {
    auto bitmap = WhiteBitmap(20, 1);
    Graphics g(*bitmap);
    LinearGradientBrush brush;
    brush.start = {0, 0};
    brush.end = {1, 0};
    brush.stops = {{1, kWhite}, {0, kBlack}};  // unsorted on purpose
    brush.extend = extend;
    brush.transform = Matrix::Scale(10, 10);
    g.FillRect({0, 0, 20, 1}, brush);
    for (int x = 1; x < 10; ++x)
      EXPECT_GT(RedOf(bitmap->Pixel(x, 0)), RedOf(bitmap->Pixel(x - 1, 0))) << x;
    if (extend == GradientExtend::kPad)
      EXPECT_EQ(bitmap->Pixel(15, 0), kWhite);
    else
      EXPECT_LT(RedOf(bitmap->Pixel(11, 0)), RedOf(bitmap->Pixel(9, 0)));
  }
}

TEST(Fill, TextureTilesThroughItsTransform) {
  auto image = Image::Create(2, 2);
  image->SetPixel(0, 0, kRed);
  image->SetPixel(1, 0, test::kGreen);
  image->SetPixel(0, 1, test::kBlue);
  image->SetPixel(1, 1, kBlack);
  auto bitmap = WhiteBitmap(14, 14);
  Graphics g(*bitmap);
  TextureBrush brush{image.get(), Multiply(Matrix::Scale(3, 3), Matrix::Translate(1, 1)),
                     Sampling::kNearest};
  g.FillRect({0, 0, 14, 14}, brush);
  // Image pixel (i, j) covers device 1 + 3i .. 4 + 3i; the tile repeats every 6.
  EXPECT_EQ(bitmap->Pixel(2, 2), kRed);
  EXPECT_EQ(bitmap->Pixel(5, 2), test::kGreen);
  EXPECT_EQ(bitmap->Pixel(2, 5), test::kBlue);
  EXPECT_EQ(bitmap->Pixel(5, 5), kBlack);
  EXPECT_EQ(bitmap->Pixel(8, 8), kRed);
  EXPECT_EQ(bitmap->Pixel(11, 2), test::kGreen);
}

// A texture drawn at a tenth of its size keeps its edges on whole pixels
// (no blur past them), also between spaced copies.
TEST(Fill, StronglyShrunkTextureStaysSharp) {
  auto image = Image::Create(20, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) image->SetPixel(x, y, kRed);
  for (const double period : {0.0, 40.0}) {
    auto bitmap = WhiteBitmap(16, 16);
    Graphics g(*bitmap);
    g.FillRect({0, 0, 16, 16}, TextureBrush{image.get(), Matrix::Scale(0.1, 0.1), Sampling::kSmooth, {period, period}});
    EXPECT_EQ(bitmap->Pixel(0, 0), kRed) << period;
    EXPECT_EQ(bitmap->Pixel(1, 1), kRed) << period;
    EXPECT_EQ(bitmap->Pixel(2, 1), period > 0 ? kWhite : kRed) << period;
    EXPECT_EQ(bitmap->Pixel(4, 5), kRed) << period;
  }
}

// Copies spaced by a period longer than the image leave the gaps alone,
// whether the copies are painted one by one (few) or from a padded image
// (many), and also at a period of no whole number of pixels.
TEST(Fill, SpacedTextureLeavesGapsBetweenCopies) {
  auto image = Image::Create(1, 1);
  image->SetPixel(0, 0, kRed);
  for (const int side : {16, 300}) {
    for (const double period : {3.0, 2.5}) {
      auto bitmap = WhiteBitmap(side, side);
      Graphics g(*bitmap);
      TextureBrush brush{image.get(), Matrix::Scale(2, 2), Sampling::kNearest, {period, period}};
      g.FillRect({0, 0, double(side), double(side)}, brush);
      EXPECT_EQ(g.skipped(), 0u);
      // Copy k covers device 2 period k .. 2 period k + 2.
      for (const int k : {0, 1, 2}) {
        const int at = int(2 * period * k) + 1;
        EXPECT_EQ(bitmap->Pixel(at, at), kRed) << side << " " << period << " " << k;
      }
      EXPECT_EQ(bitmap->Pixel(int(2 * period) - 1, 1), kWhite) << side << " " << period;
      EXPECT_EQ(bitmap->Pixel(1, int(2 * period) - 1), kWhite) << side << " " << period;
    }
  }
}

}  // namespace
}  // namespace quarvel::draw
