// Radial gradients, meshes of colour patches, blend modes of single
// drawings and groups that see their backdrop.
#include <gtest/gtest.h>

#include <string>

#include "tests/draw/draw_test_util.h"

namespace quarvel::draw {
namespace {

using test::CountColor;
using test::kBlue;
using test::kRed;
using test::RectPath;
using test::WhiteBitmap;

void ExpectNear(Argb got, Argb want, int tolerance, const char* what) {
  EXPECT_NEAR(RedOf(got), RedOf(want), tolerance) << what;
  EXPECT_NEAR(GreenOf(got), GreenOf(want), tolerance) << what;
  EXPECT_NEAR(BlueOf(got), BlueOf(want), tolerance) << what;
}

TEST(RadialGradient, ColoursFollowTheCirclesAndExtendAsAsked) {
  // Concentric: red at the centre to blue at radius 10.
  for (const GradientExtend extend : {GradientExtend::kPad, GradientExtend::kNone}) {
    auto bitmap = WhiteBitmap(40, 40);
    Graphics g(*bitmap);
    RadialGradientBrush brush{.start = {20, 20}, .start_radius = 0, .end = {20, 20}, .end_radius = 10,
                              .stops = {{0, kRed}, {1, kBlue}}, .extend = extend, .transform = {}};
    g.FillRect({0, 0, 40, 40}, brush);
    ExpectNear(bitmap->Pixel(20, 20), kRed, 20, "centre");
    ExpectNear(bitmap->Pixel(25, 20), MakeRgb(128, 0, 128), 20, "half way");
    // Beyond the end circle: the end colour, or nothing.
    ExpectNear(bitmap->Pixel(35, 35), extend == GradientExtend::kPad ? kBlue : kWhite, 1, "beyond");
  }
  // Circles that are not nested paint the cone between them only.
  auto bitmap = WhiteBitmap(60, 20);
  Graphics g(*bitmap);
  g.FillRect({0, 0, 60, 20}, RadialGradientBrush{.start = {10, 10}, .start_radius = 5, .end = {50, 10},
                                                 .end_radius = 5, .stops = {{0, kRed}, {1, kBlue}},
                                                 .extend = GradientExtend::kNone, .transform = {}});
  // (30, 10) lies on the circles of t from 0.375 to 0.625; the largest
  // wins.
  ExpectNear(bitmap->Pixel(30, 10), MakeRgb(96, 0, 159), 8, "between the circles");
  ExpectNear(bitmap->Pixel(30, 1), kWhite, 1, "outside the cone");
  // Degenerate: two equal circles paint nothing.
  g.FillRect({0, 0, 60, 20}, RadialGradientBrush{.start = {10, 10}, .start_radius = 5, .end = {10, 10},
                                                 .end_radius = 5, .stops = {{0, kRed}}, .extend = GradientExtend::kPad, .transform = {}});
  EXPECT_EQ(g.skipped(), 1u);
}

TEST(LinearGradient, NoExtendLeavesBothEndsUnpainted) {
  auto bitmap = WhiteBitmap(40, 4);
  Graphics g(*bitmap);
  g.FillRect({0, 0, 40, 4}, LinearGradientBrush{.start = {10, 0}, .end = {30, 0},
                                                .stops = {{0, kRed}, {1, kBlue}}, .extend = GradientExtend::kNone, .transform = {}});
  EXPECT_EQ(bitmap->Pixel(5, 2), kWhite);
  EXPECT_EQ(bitmap->Pixel(35, 2), kWhite);
  ExpectNear(bitmap->Pixel(20, 2), MakeRgb(128, 0, 128), 10, "middle");
}

// A square patch over [x0, x0 + s] x [y0, y0 + s] with straight sides.
MeshPatch Square(double x0, double y0, double s) {
  MeshPatch patch;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) patch.points[size_t(4 * i + j)] = {x0 + s * j / 3, y0 + s * i / 3};
  return patch;
}

TEST(Mesh, PatchesAndTrianglesInterpolateTheirCornerColours) {
  auto data = std::make_shared<MeshData>();
  MeshPatch patch = Square(0, 0, 30);
  // Corners p00 (top left), p03 (top right), p33 (bottom right), p30.
  patch.colors = {kRed, kRed, kBlue, kBlue};
  data->patches.push_back(patch);
  MeshPatch triangle;
  triangle.triangle = true;
  triangle.points[0] = {40, 0};
  triangle.points[1] = {70, 0};
  triangle.points[2] = {40, 30};
  triangle.colors = {kRed, test::kGreen, kBlue};
  data->patches.push_back(triangle);
  auto bitmap = WhiteBitmap(80, 40);
  Graphics g(*bitmap);
  g.FillRect({0, 0, 80, 40}, MeshBrush{data, Matrix{}});
  ExpectNear(bitmap->Pixel(15, 1), kRed, 20, "top of the patch");
  ExpectNear(bitmap->Pixel(15, 28), kBlue, 20, "bottom of the patch");
  ExpectNear(bitmap->Pixel(15, 15), MakeRgb(128, 0, 128), 20, "middle of the patch");
  ExpectNear(bitmap->Pixel(41, 1), kRed, 40, "first vertex");
  ExpectNear(bitmap->Pixel(65, 1), test::kGreen, 40, "second vertex");
  EXPECT_EQ(bitmap->Pixel(65, 25), kWhite);  // outside the triangle
  EXPECT_EQ(bitmap->Pixel(35, 35), kWhite);  // outside every patch
}

TEST(Mesh, ALookupTableColoursTheInterpolatedValue) {
  // Values 0 on the left to 1 on the right, through a table that is red
  // for the lower half and blue for the upper: a sharp step that colours
  // interpolated corner by corner could not give.
  auto data = std::make_shared<MeshData>();
  MeshPatch patch = Square(0, 0, 40);
  patch.values = {0, 1, 1, 0};
  data->patches.push_back(patch);
  for (int i = 0; i < 256; ++i) data->lookup.push_back(i < 128 ? kRed : kBlue);
  auto bitmap = WhiteBitmap(40, 40);
  Graphics g(*bitmap);
  g.FillRect({0, 0, 40, 40}, MeshBrush{data, Matrix::Translate(0, 0)});
  EXPECT_EQ(bitmap->Pixel(10, 20), kRed);
  EXPECT_EQ(bitmap->Pixel(30, 20), kBlue);
  EXPECT_GT(CountColor(*bitmap, kRed), 700);
  EXPECT_GT(CountColor(*bitmap, kBlue), 700);
  // Placed through a transform and cut by the filled area.
  auto moved = WhiteBitmap(40, 40);
  Graphics h(*moved);
  h.FillPath(RectPath(0, 0, 20, 40), MeshBrush{data, Matrix{0.5, 0, 0, 1, 0, 0}});
  EXPECT_EQ(moved->Pixel(5, 20), kRed);
  EXPECT_EQ(moved->Pixel(15, 20), kBlue);
  EXPECT_EQ(moved->Pixel(30, 20), kWhite);
}

TEST(BlendMode, SingleDrawingsBlendWithWhatLiesBelow) {
  auto bitmap = WhiteBitmap(8, 8);
  bitmap->Fill(MakeRgb(128, 128, 128));
  Graphics g(*bitmap);
  g.SetBlendMode(BlendMode::kMultiply);
  g.FillRect({0, 0, 4, 8}, SolidBrush{MakeRgb(255, 128, 0)});
  ExpectNear(bitmap->Pixel(1, 1), MakeRgb(128, 64, 0), 1, "multiplied fill");
  g.SetBlendMode(BlendMode::kScreen);
  auto image = Image::Create(1, 1);
  image->SetPixel(0, 0, kBlack);
  g.DrawImage(*image, Rect{4, 0, 4, 8}, Sampling::kNearest);
  ExpectNear(bitmap->Pixel(5, 1), MakeRgb(128, 128, 128), 1, "screened black image");
  // Inside a group drawing starts normal again; the mode comes back after.
  g.BeginGroup({});
  EXPECT_EQ(g.blend_mode(), BlendMode::kNormal);
  g.EndGroup();
  EXPECT_EQ(g.blend_mode(), BlendMode::kScreen);
}

TEST(Group, AGroupThatIsNotIsolatedBlendsWithItsBackdrop) {
  // Multiply inside a half-opaque group that is not isolated: the
  // drawing multiplies with the grey below, and the group's opacity then
  // weighs the result against the grey. Isolated, the layer starts empty
  // and the multiply has nothing to darken.
  for (const bool isolated : {false, true}) {
    auto bitmap = WhiteBitmap(8, 8);
    bitmap->Fill(MakeRgb(128, 128, 128));
    Graphics g(*bitmap);
    g.BeginGroup({.isolated = isolated, .opacity = 0.5});
    g.SetBlendMode(BlendMode::kMultiply);
    g.FillRect({0, 0, 8, 8}, SolidBrush{MakeRgb(0, 255, 255)});
    g.EndGroup();
    const Argb got = bitmap->Pixel(3, 3);
    if (isolated) {
      ExpectNear(got, MakeRgb(64, 192, 192), 2, "isolated");
    } else {
      ExpectNear(got, MakeRgb(64, 128, 128), 2, "not isolated");
    }
  }
}

}  // namespace
}  // namespace quarvel::draw

namespace quarvel::draw {
namespace {

TEST(Group, KnockoutDrawingsCompositeWithTheGroupsBackdropOnly) {
  // Two overlapping half-opaque squares in a knockout group that is not
  // isolated, over grey: where they overlap the second square lies over
  // the grey alone, as where it does not.
  for (const bool isolated : {false, true}) {
    auto bitmap = WhiteBitmap(12, 4);
    bitmap->Fill(MakeRgb(128, 128, 128));
    Graphics g(*bitmap);
    g.BeginGroup({.isolated = isolated, .knockout = true});
    g.FillRect({0, 0, 8, 4}, SolidBrush{MakeArgb(128, 255, 0, 0)});
    g.SetBlendMode(BlendMode::kMultiply);
    g.FillRect({4, 0, 8, 4}, SolidBrush{MakeArgb(128, 0, 0, 255)});
    g.EndGroup();
    const std::string what = isolated ? "isolated" : "not isolated";
    ExpectNear(bitmap->Pixel(6, 2), bitmap->Pixel(10, 2), 1, what.c_str());
    ExpectNear(bitmap->Pixel(1, 2), MakeRgb(191, 64, 64), 2, what.c_str());
    if (!isolated) {
      // Multiplied with the grey: blue halves it, red and green go dark.
      ExpectNear(bitmap->Pixel(10, 2), MakeRgb(64, 64, 128), 2, what.c_str());
    }
  }
}

}  // namespace
}  // namespace quarvel::draw
