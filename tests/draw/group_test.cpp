// Transparency groups: layers put down with blend modes, opacity, soft
// masks and knockout, and everything drawn inside them landing on the
// layer.
#include <gtest/gtest.h>

#include "tests/draw/draw_test_util.h"

namespace quarvel::draw {
namespace {

using test::CountColor;
using test::kBlue;
using test::kRed;
using test::RectPath;

constexpr Argb kGrey = MakeRgb(128, 128, 128);

std::unique_ptr<Bitmap> Filled(Argb colour) {
  auto bitmap = Bitmap::Create(8, 8);
  bitmap->Fill(colour);
  return bitmap;
}

TEST(Group, BlendModesCombineTheLayerWithWhatLiesBelow) {
  struct Case {
    const char* name;
    BlendMode blend;
    Argb below, drawn, expected;
  };
  const Case cases[] = {
      {"normal", BlendMode::kNormal, kGrey, kRed, kRed},
      {"multiply darkens", BlendMode::kMultiply, kGrey, MakeRgb(255, 128, 0), MakeRgb(128, 64, 0)},
      {"screen lightens", BlendMode::kScreen, kGrey, kBlack, kGrey},
      {"darken keeps the darker", BlendMode::kDarken, MakeRgb(100, 200, 50), MakeRgb(150, 100, 50),
       MakeRgb(100, 100, 50)},
      {"difference", BlendMode::kDifference, kWhite, kRed, MakeRgb(0, 255, 255)},
  };
  for (const Case& c : cases) {
    auto bitmap = Filled(c.below);
    Graphics g(*bitmap);
    g.BeginGroup({.blend = c.blend});
    g.FillRect({2, 2, 4, 4}, SolidBrush{c.drawn});
    // Before the group ends nothing has reached the bitmap.
    EXPECT_EQ(bitmap->Pixel(3, 3), c.below) << c.name;
    g.EndGroup();
    const Argb got = bitmap->Pixel(3, 3);
    EXPECT_NEAR(RedOf(got), RedOf(c.expected), 1) << c.name;
    EXPECT_NEAR(GreenOf(got), GreenOf(c.expected), 1) << c.name;
    EXPECT_NEAR(BlueOf(got), BlueOf(c.expected), 1) << c.name;
    EXPECT_EQ(bitmap->Pixel(0, 0), c.below) << c.name;  // outside the drawing
  }
}

TEST(Group, OpacityAndSoftMaskApplyToTheWholeLayer) {
  // Two overlapping opaque squares at half group opacity: the overlap is
  // no darker than the rest, as it would be with each square at half.
  auto bitmap = Filled(kWhite);
  Graphics g(*bitmap);
  g.BeginGroup({.opacity = 0.5});
  g.FillRect({0, 0, 6, 6}, SolidBrush{kBlue});
  g.FillRect({2, 2, 6, 6}, SolidBrush{kBlue});
  g.EndGroup();
  EXPECT_EQ(bitmap->Pixel(1, 1), MakeRgb(127, 127, 255));
  EXPECT_EQ(bitmap->Pixel(3, 3), MakeRgb(127, 127, 255));

  // A mask covering the left half, placed at x 2: only bitmap columns 2
  // and 3 show the layer.
  auto mask = Mask::Create(4, 8);
  for (int y = 0; y < 8; ++y) {
    mask->Set(0, y, 255);
    mask->Set(1, y, 255);
  }
  bitmap->Fill(kWhite);
  g.BeginGroup({.soft_mask = mask.get(), .mask_x = 2});
  g.FillRect({0, 0, 8, 8}, SolidBrush{kRed});
  g.EndGroup();
  EXPECT_EQ(CountColor(*bitmap, kRed), 16);
  EXPECT_EQ(CountColor(*bitmap, kRed, 2, 0, 2, 8), 16);

  // Beyond its edges a mask may still let part of the layer through.
  bitmap->Fill(kWhite);
  g.BeginGroup({.soft_mask = mask.get(), .mask_x = 2, .mask_outside = 128});
  g.FillRect({0, 0, 8, 8}, SolidBrush{kRed});
  g.EndGroup();
  EXPECT_EQ(CountColor(*bitmap, kRed), 16);      // the mask's covered columns
  EXPECT_EQ(bitmap->Pixel(4, 4), kWhite);         // inside the mask, uncovered
  EXPECT_EQ(bitmap->Pixel(0, 4), MakeRgb(255, 127, 127));  // beyond it
  EXPECT_EQ(bitmap->Pixel(7, 4), MakeRgb(255, 127, 127));
}

TEST(Group, KnockoutLetsLaterDrawingReplaceEarlier) {
  const Argb halfRed = MakeArgb(128, 255, 0, 0), halfBlue = MakeArgb(128, 0, 0, 255);
  for (const bool knockout : {false, true}) {
    auto bitmap = Filled(kWhite);
    Graphics g(*bitmap);
    g.BeginGroup({.knockout = knockout});
    g.FillRect({0, 0, 6, 8}, SolidBrush{halfRed});
    g.FillRect({2, 0, 6, 8}, SolidBrush{halfBlue});
    g.EndGroup();
    const Argb overlap = bitmap->Pixel(4, 4);
    // Knocked out, the overlap is the blue square alone over white; else
    // the red shows through the blue.
    EXPECT_EQ(overlap == bitmap->Pixel(7, 4), knockout) << knockout;
    EXPECT_EQ(bitmap->Pixel(7, 4), MakeRgb(127, 127, 255));
  }
}

TEST(Group, ImagesTexturesAndClipsWorkInsideNestedGroups) {
  auto image = Image::Create(1, 1);
  image->SetPixel(0, 0, MakeRgb(255, 128, 0));
  auto bitmap = Filled(kGrey);
  Graphics g(*bitmap);
  g.IntersectClip(RectPath(0, 0, 4, 8));
  g.BeginGroup({.blend = BlendMode::kMultiply});
  g.BeginGroup({});  // isolated, normal: a layer of its own
  g.DrawImage(*image, Rect{0, 0, 8, 4}, Sampling::kNearest);
  g.FillRect({0, 4, 8, 4}, TextureBrush{image.get(), Matrix{}, Sampling::kNearest});
  g.EndGroup();
  g.EndGroup();
  g.EndGroup();  // unmatched: nothing
  // Image and texture alike multiplied with the grey, within the clip.
  const Argb multiplied = bitmap->Pixel(0, 0);
  EXPECT_NEAR(RedOf(multiplied), 128, 1);
  EXPECT_NEAR(GreenOf(multiplied), 64, 1);
  EXPECT_EQ(BlueOf(multiplied), 0);
  EXPECT_EQ(CountColor(*bitmap, multiplied, 0, 0, 4, 8), 32);
  EXPECT_EQ(CountColor(*bitmap, kGrey, 4, 0, 4, 8), 32);
  EXPECT_EQ(g.recoveries(), 0u);
}

TEST(Group, PlainGroupsThatAreNotIsolatedDrawStraightThrough) {
  auto bitmap = Filled(kWhite);
  Graphics g(*bitmap);
  g.BeginGroup({.isolated = false});
  g.FillRect({0, 0, 4, 4}, SolidBrush{kRed});
  EXPECT_EQ(bitmap->Pixel(1, 1), kRed);  // already on the bitmap
  g.EndGroup();
  EXPECT_EQ(bitmap->Pixel(1, 1), kRed);

  // Far more groups than may be open at once: the deepest draw straight
  // onto the layer around them, and every one still ends.
  for (int i = 0; i < 200; ++i) g.BeginGroup({.opacity = 0.99});
  g.FillRect({4, 4, 4, 4}, SolidBrush{kBlue});
  for (int i = 0; i < 200; ++i) g.EndGroup();
  const Argb got = bitmap->Pixel(5, 5);
  EXPECT_LT(RedOf(got), 255);
  EXPECT_GT(BlueOf(got), 200);
  EXPECT_EQ(g.recoveries(), 0u);
}

}  // namespace
}  // namespace quarvel::draw
