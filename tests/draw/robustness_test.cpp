/*
 * Feeds Graphics degenerate, non-finite and enormous input and checks that later drawing still
 * works. Two tables hold each call as a function; a loop runs it on a fresh white bitmap, reads
 * counters and pixels, then fills the page green through the same Graphics. Refused input must
 * raise skipped(), extreme but finite input may cost at most one raster operation, and
 * recoveries() must stay zero in both.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "tests/draw/draw_test_util.h"

namespace quarvel::draw {
namespace {

using test::CountColor;
using test::kGreen;
using test::kRed;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

Path LineWith(Point p) {
  Path path;
  path.MoveTo({1, 1});
  path.LineTo(p);
  path.LineTo({8, 1});
  return path;
}

// A bad call is skipped, and the next drawing still lands on the page.
TEST(Robustness, InvalidCallsAreSkippedWithoutHarm) {
  // The cases capture these by reference and the texture brushes hold a raw pointer to the image,
  // so both must outlive the loop below.
  auto image = Image::Create(4, 4);
  const Path square = test::RectPath(1, 1, 6, 6);
  struct Case {
    const char* name;
    std::function<void(Graphics&)> call;
  };
  const Case cases[] = {
      {"fill with NaN", [&](Graphics& g) { g.FillPath(LineWith({kNaN, 3}), SolidBrush{kRed}); }},
      {"stroke with infinity", [&](Graphics& g) { g.StrokePath(LineWith({3, kInf}), Pen{kRed, 1, {}}); }},
      {"clip with NaN", [&](Graphics& g) { g.IntersectClip(LineWith({kNaN, kNaN})); }},
      {"negative pen width", [&](Graphics& g) { g.StrokePath(square, Pen{kRed, -2, {}}); }},
      {"NaN pen width", [&](Graphics& g) { g.StrokePath(square, Pen{kRed, kNaN, {}}); }},
      {"singular texture transform",
       [&](Graphics& g) { g.FillPath(square, TextureBrush{image.get(), Matrix::Scale(0, 5)}); }},
      {"vanishing texture transform",
       [&](Graphics& g) {
         // Neither factor is zero, but their product, 1e-400, is below the smallest double and
         // becomes 0, so the determinant vanishes all the same.
         g.FillPath(square, TextureBrush{image.get(), Matrix::Scale(1e-200, 1e-200)});
       }},
      {"texture without image", [&](Graphics& g) { g.FillPath(square, TextureBrush{}); }},
      {"gradient with NaN transform",
       [&](Graphics& g) {
         g.FillPath(square, LinearGradientBrush{{0, 0}, {1, 0}, {{0, kRed}}, GradientExtend::kPad,
                                                Matrix{kNaN, 0, 0, 1, 0, 0}});
       }},
      {"gradient of zero length",
       [&](Graphics& g) { g.FillPath(square, LinearGradientBrush{{2, 2}, {2, 2}, {{0, kRed}}, GradientExtend::kPad, {}}); }},
      {"gradient without stops",
       [&](Graphics& g) { g.FillPath(square, LinearGradientBrush{{0, 0}, {5, 0}, {}, GradientExtend::kPad, {}}); }},
      {"image onto a line",
       [&](Graphics& g) { g.DrawImage(*image, {0, 0}, {4, 4}, {8, 8}, Sampling::kSmooth); }},
      {"image onto NaN",
       [&](Graphics& g) { g.DrawImage(*image, {0, 0}, {kNaN, 0}, {0, 4}, Sampling::kNearest); }},
      {"image into an empty rectangle",
       [&](Graphics& g) { g.DrawImage(*image, Rect{2, 2, 0, 5}, Sampling::kNearest); }},
      {"empty image",
       [&](Graphics& g) { g.DrawImage(*Image::Create(0, 3), Rect{0, 0, 5, 5}, Sampling::kSmooth); }},
  };
  for (const Case& c : cases) {
    auto bitmap = test::WhiteBitmap(10, 10);
    Graphics g(*bitmap);
    c.call(g);
    EXPECT_EQ(g.skipped(), 1u) << c.name;
    EXPECT_EQ(CountColor(*bitmap, kWhite), 100) << c.name;
    // Using the same Graphics shows that no state was left behind: had the refused NaN clip
    // narrowed the clip, green would miss some of the 100 pixels.
    g.FillRect({0, 0, 10, 10}, SolidBrush{kGreen});
    EXPECT_EQ(CountColor(*bitmap, kGreen), 100) << c.name;
    EXPECT_EQ(g.recoveries(), 0u) << c.name;
  }
}

// Far-away but finite geometry is clamped into range and still draws what
// falls on the bitmap; extreme image scales neither fail nor stop drawing,
// nor turn one call into many rasteriser operations (their speed is
// watched by bench/bench_draw).
TEST(Robustness, ExtremeButFiniteGeometryDraws) {
  auto image = Image::Create(100, 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) image->SetPixel(x, y, kRed);
  auto wide = Image::Create(20000, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 20000; ++x) wide->SetPixel(x, y, kRed);
  struct Case {
    const char* name;
    std::function<void(Graphics&)> call;
    // Expected count of red pixels; a negative value means the count is not checked.
    int red;
  };
  const Case cases[] = {
      {"huge rectangle", [](Graphics& g) { g.FillRect({-1e300, -1e300, 2e300, 2e300}, SolidBrush{kRed}); },
       100},
      {"huge stroke",
       [](Graphics& g) {
         Path p;
         p.MoveTo({-1e30, 5.5});
         p.LineTo({1e30, 5.5});
         g.StrokePath(p, Pen{kRed, 1e30, {}});
       },
       100},
      {"image shrunk to a speck",
       [&](Graphics& g) { g.DrawImage(*image, Rect{5000, 5000, 1e-4, 1e-4}, Sampling::kSmooth); }, 0},
      {"image squeezed into a pixel column",
       [&](Graphics& g) { g.DrawImage(*wide, Rect{2, 2, 1, 4}, Sampling::kNearest); }, 4},
      {"texture shrunk to a haze",
       [&](Graphics& g) {
         // The 100-pixel tile shrinks to 0.001 units, so one device pixel spans about 1000 tiles
         // each way, yet all 6 x 6 = 36 pixels must be red.
         g.FillRect({1, 1, 6, 6}, TextureBrush{image.get(), Matrix::Scale(1e-5, 1e-5)});
       },
       36},
      {"image blown up",
       [&](Graphics& g) { g.DrawImage(*image, Rect{-1e7, -1e7, 2e7, 2e7}, Sampling::kSmooth); }, 100},
      {"fine dash on a very long line",
       [](Graphics& g) {
         // The pattern repeats every 0.1 units over a length of 2e9, about 2e10 dashes, far too
         // many to emit one by one. Ten repeats fall within a pixel, so no exact red count is
         // asked for.
         Path p;
         p.MoveTo({-1e9, 5.5});
         p.LineTo({1e9, 5.5});
         g.StrokePath(p, Pen{kRed, 1, {0.05, 0.05}});
       },
       -1},
  };
  for (const Case& c : cases) {
    auto bitmap = test::WhiteBitmap(10, 10);
    Graphics g(*bitmap);
    c.call(g);
    // The bound is not an exact count, since the speck at (5000, 5000) lies off the bitmap and may
    // need no operation.
    EXPECT_LE(g.raster_operations(), 1u) << c.name;
    if (c.red >= 0) {
      EXPECT_EQ(CountColor(*bitmap, kRed), c.red) << c.name;
    }
    EXPECT_EQ(g.recoveries(), 0u) << c.name;
    g.FillRect({0, 0, 10, 10}, SolidBrush{kGreen});
    EXPECT_EQ(CountColor(*bitmap, kGreen), 100) << c.name;
  }
}

}  // namespace
}  // namespace quarvel::draw

namespace quarvel::draw {
namespace {

// A thin image blown up far past the bitmap and turned almost upright: only
// a sliver of it crosses the bitmap, and that sliver must still be drawn.
TEST(Robustness, ImageFarLargerThanTheBitmapDraws) {
  auto image = Image::Create(30000, 2);
  for (int x = 0; x < 30000; ++x)
    for (int y = 0; y < 2; ++y) image->SetPixel(x, y, test::kRed);
  auto bitmap = test::WhiteBitmap(3, 32000);
  Graphics g(*bitmap);
  // The long side moves 3788.8 left while rising 291453, about 77 rows per column. It crosses the
  // three columns between roughly rows 31723 and 31954, just inside the bitmap.
  g.DrawImage(*image, {1895.9, 177565}, {-1892.9, -113888}, {1896.09, 177565},
              Sampling::kNearest);
  EXPECT_EQ(g.recoveries(), 0u);
  // The strip is only 0.19 wide along a row, so it may tint a pixel without making it pure red;
  // counting pixels that are no longer white includes those. About 231 rows are crossed, which
  // leaves room above 200.
  EXPECT_GT(32000 * 3 - CountColor(*bitmap, kWhite), 200);
}

}  // namespace
}  // namespace quarvel::draw
