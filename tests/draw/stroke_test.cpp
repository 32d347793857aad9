/*
 * Draws pen strokes onto small white bitmaps and compares pixels with pure red, which checks
 * dashes, joins and caps by what lands on the bitmap. The dash tests turn one pixel row into a
 * string through a shared helper, while the corner test probes a single pixel per pen. Each case
 * gets a new bitmap and Graphics, so nothing carries over from one case to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/draw/draw_test_util.h"

namespace quarvel::draw {
namespace {

using test::kRed;
using test::WhiteBitmap;

// Row 2 of a 20-pixel line along y = 2.5 as '#' (red) and '.' (white).
std::string StrokeRow(const Pen& pen, Graphics* g, Bitmap* bitmap) {
  Path line;
  line.MoveTo({0, 2.5});
  line.LineTo({18, 2.5});
  g->StrokePath(line, pen);
  std::string row;
  for (int x = 0; x < 18; ++x) row += bitmap->Pixel(x, 2) == kRed ? '#' : '.';
  return row;
}

TEST(Stroke, DashesInMultiplesOfTheWidth) {
  struct Case {
    double width;
    std::vector<double> dash;
    double offset;
    const char* row;
  };
  // Dash lengths and gaps scale with the width: {1, 1} at width 2 gives two pixels on, two off.
  // Offset 1 starts one pixel into the pattern; offset -1 starts in the gap that ends it.
  const Case cases[] = {
      {1, {}, 0, "##################"},
      {0, {}, 0, "##################"},  // width 0 is the thinnest line, one pixel
      {1, {3}, 0, "###...###...###..."},  // an odd count repeats with on and off swapped
      {1, {3}, 1, "##...###...###...#"},
      {1, {2, 1}, -1, ".##.##.##.##.##.##"},
      {2, {1, 1}, 0, "##..##..##..##..##"},
  };
  for (const Case& c : cases) {
    auto bitmap = WhiteBitmap(20, 6);
    Graphics g(*bitmap);
    Pen pen{kRed, c.width, c.dash, c.offset};
    EXPECT_EQ(StrokeRow(pen, &g, bitmap.get()), c.row) << c.dash.size() << " " << c.offset;
  }
}

TEST(Stroke, InvalidDashDrawsSolidAndLaterDashesStillWork) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<double> bad[] = {{0, 0}, {0}, {-1, 2}, {3, nan}, {inf, 1}};
  for (const auto& dash : bad) {
    auto bitmap = WhiteBitmap(20, 6);
    Graphics g(*bitmap);
    EXPECT_EQ(StrokeRow(Pen{kRed, 1, dash}, &g, bitmap.get()), "##################");
    EXPECT_EQ(g.skipped(), 1u);
    // The same bitmap is used again, and red left from the solid line would hide the gaps of the
    // next one.
    bitmap->Fill(kWhite);
    EXPECT_EQ(StrokeRow(Pen{kRed, 1, {3}}, &g, bitmap.get()), "###...###...###...");
    EXPECT_EQ(g.recoveries(), 0u);
  }
}

TEST(Stroke, WidthCapsAndJoins) {
  // A right-angled corner at (10, 10), arms going left and down.
  Path corner;
  corner.MoveTo({4, 10});
  corner.LineTo({10, 10});
  corner.LineTo({10, 16});
  struct Case {
    Pen pen;
    Point probe;
    bool painted;
  };
  // Width 4 puts the outer edges at y = 8 and x = 12. A miter fills up to (12, 8), while a bevel
  // cuts from (10, 8) to (12, 10) and misses the probe. A square cap extends the start from x = 4
  // to x = 2.
  const Case cases[] = {
      {{kRed, 4, {}, 0, LineJoin::kMiter}, {11.5, 8.5}, true},
      {{kRed, 4, {}, 0, LineJoin::kMiter, LineCap::kFlat, 1.2}, {11.5, 8.5}, false},  // 1.414 > limit
      {{kRed, 4, {}, 0, LineJoin::kBevel}, {11.5, 8.5}, false},
      {{kRed, 4, {}, 0, LineJoin::kMiter, LineCap::kFlat}, {2.5, 10.5}, false},
      {{kRed, 4, {}, 0, LineJoin::kMiter, LineCap::kSquare}, {2.5, 10.5}, true},
  };
  for (const Case& c : cases) {
    auto bitmap = WhiteBitmap(20, 20);
    Graphics g(*bitmap);
    g.SetAntialias(false);
    g.StrokePath(corner, c.pen);
    EXPECT_EQ(bitmap->Pixel(int(c.probe.x), int(c.probe.y)) == kRed, c.painted)
        << int(c.pen.join) << " " << int(c.pen.cap) << " " << c.pen.width;
  }
}

}  // namespace
}  // namespace quarvel::draw
