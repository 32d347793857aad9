#include <gtest/gtest.h>

#include "base/limits.h"
#include "tests/draw/draw_test_util.h"

namespace quarvel::draw {
namespace {

using test::CountColor;
using test::kRed;
using test::RectPath;
using test::WhiteBitmap;

// Fills the whole bitmap red through the current clip and counts red.
int PaintedThroughClip(Graphics* g, Bitmap* bitmap) {
  bitmap->Fill(kWhite);
  g->FillRect({0, 0, double(bitmap->width()), double(bitmap->height())}, SolidBrush{kRed});
  return CountColor(*bitmap, kRed);
}

TEST(Clip, IntersectsAndReportsVisibleBounds) {
  auto bitmap = WhiteBitmap(20, 20);
  Graphics g(*bitmap);
  EXPECT_TRUE(g.GetClip().unclipped());
  Rect bounds = g.VisibleClipBounds();
  EXPECT_EQ(bounds.width, 20);
  EXPECT_EQ(bounds.height, 20);

  g.IntersectClip(RectPath(0, 0, 10, 10));
  g.IntersectClip(RectPath(5, 5, 10, 10));
  EXPECT_EQ(PaintedThroughClip(&g, bitmap.get()), 25);
  EXPECT_EQ(CountColor(*bitmap, kRed, 5, 5, 5, 5), 25);
  bounds = g.VisibleClipBounds();
  EXPECT_EQ(bounds.x, 5);
  EXPECT_EQ(bounds.y, 5);
  EXPECT_EQ(bounds.width, 5);
  EXPECT_EQ(bounds.height, 5);

  g.ResetClip();
  EXPECT_EQ(PaintedThroughClip(&g, bitmap.get()), 400);
}

TEST(Clip, FollowsThePathsFillRule) {
  auto bitmap = WhiteBitmap(10, 10);
  Graphics g(*bitmap);
  Path frame(FillRule::kEvenOdd);
  frame.AddRect({0, 0, 10, 10});
  frame.AddRect({3, 3, 4, 4});
  g.IntersectClip(frame);
  EXPECT_EQ(PaintedThroughClip(&g, bitmap.get()), 100 - 16);
}

// A path handed over to the clip clips as a copied one does: kept as the
// clip's own (with its fill rule), merged with a rectangle before it, or
// the same as the last one; a region read back and set again replays it.
TEST(Clip, APathHandedOverClipsAsACopiedOne) {
  const auto frame = [] {
    Path p(FillRule::kEvenOdd);
    p.AddRect({0, 0, 12, 12});
    p.AddRect({3, 3, 4, 4});
    return p;
  };
  const std::vector<std::vector<Path>> cases = {
      {frame()},
      {RectPath(0, 0, 10, 10), RectPath(5, 5, 10, 10)},
      {frame(), frame()},
      {RectPath(2, 2, 16, 16), frame()},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    auto copied = WhiteBitmap(20, 20), moved = WhiteBitmap(20, 20);
    Graphics a(*copied), b(*moved);
    for (const Path& path : cases[i]) {
      a.IntersectClip(path);
      Path handed = path;
      b.IntersectClip(std::move(handed));
    }
    const int painted = PaintedThroughClip(&a, copied.get());
    EXPECT_EQ(PaintedThroughClip(&b, moved.get()), painted) << i;
    const ClipRegion region = b.GetClip();
    b.ResetClip();
    b.SetClip(region);
    EXPECT_EQ(PaintedThroughClip(&b, moved.get()), painted) << i;
  }
}

TEST(Clip, EmptyPathLeavesNothingVisible) {
  auto bitmap = WhiteBitmap(10, 10);
  Graphics g(*bitmap);
  g.IntersectClip(Path());
  EXPECT_EQ(PaintedThroughClip(&g, bitmap.get()), 0);
  EXPECT_EQ(g.VisibleClipBounds().width, 0);
}

TEST(Clip, SavedRegionsComeBackInAnyOrder) {
  auto bitmap = WhiteBitmap(20, 20);
  Graphics g(*bitmap);
  const ClipRegion none = g.GetClip();
  g.IntersectClip(RectPath(0, 0, 10, 20));
  const ClipRegion left = g.GetClip();
  g.IntersectClip(RectPath(0, 0, 20, 5));
  const ClipRegion top_left = g.GetClip();
  // Two rectangles keep one path, their intersection.
  EXPECT_EQ(top_left.size(), 1u);

  // Back past a level, forward again, and back to the middle.
  struct Step {
    const ClipRegion* region;
    int painted;
  };
  const Step steps[] = {{&none, 400}, {&top_left, 50}, {&left, 200}, {&top_left, 50},
                        {&none, 400}, {&left, 200}};
  for (const Step& s : steps) {
    g.SetClip(*s.region);
    EXPECT_TRUE(g.GetClip() == *s.region);
    EXPECT_EQ(PaintedThroughClip(&g, bitmap.get()), s.painted);
  }

  // A region read while another is set is its own value.
  g.SetClip(left);
  g.IntersectClip(RectPath(0, 15, 20, 5));
  EXPECT_EQ(PaintedThroughClip(&g, bitmap.get()), 50);
  EXPECT_EQ(CountColor(*bitmap, kRed, 0, 15, 10, 5), 50);
  g.SetClip(top_left);
  EXPECT_EQ(PaintedThroughClip(&g, bitmap.get()), 50);
  EXPECT_EQ(CountColor(*bitmap, kRed, 0, 0, 10, 5), 50);
}

// A clip repeated without end costs nothing more: rectangles merge, a path
// the same as the last one is not kept twice, and a region stops taking
// paths at its limit (the clip it has stays in force).
TEST(Clip, RegionsStayBounded) {
  auto bitmap = WhiteBitmap(20, 20);
  Graphics g(*bitmap);
  for (int i = 0; i < 5000; ++i) EXPECT_TRUE(g.IntersectClip(RectPath(i % 3, 0, 10, 20)));
  EXPECT_EQ(g.GetClip().size(), 1u);
  EXPECT_EQ(PaintedThroughClip(&g, bitmap.get()), 8 * 20);  // columns 2 to 9

  Path triangle;
  triangle.MoveTo({0, 0});
  triangle.LineTo({20, 0});
  triangle.LineTo({0, 20});
  triangle.Close();
  g.ResetClip();
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(g.IntersectClip(triangle));
  EXPECT_EQ(g.GetClip().size(), 1u);
  const int inTriangle = PaintedThroughClip(&g, bitmap.get());
  EXPECT_GT(inTriangle, 150);

  // Distinct paths up to the limit; the next is refused and counted.
  g.ResetClip();
  size_t refused = 0;
  for (size_t i = 0; i <= limits::kMaxClipPaths; ++i) {
    Path shifted;
    shifted.MoveTo({0, 0});
    shifted.LineTo({20 + double(i) / 1000, 0});
    shifted.LineTo({0, 20});
    shifted.Close();
    if (!g.IntersectClip(shifted)) ++refused;
  }
  EXPECT_EQ(refused, 1u);
  EXPECT_EQ(g.GetClip().size(), size_t(limits::kMaxClipPaths));
  EXPECT_EQ(g.skipped(), 1u);
  EXPECT_EQ(PaintedThroughClip(&g, bitmap.get()), inTriangle);
}

// A clip set back to fewer of its paths is restored from saves of the
// rasteriser's state instead of being applied anew. Checked against clips
// applied from scratch: after every step of a long random sequence of
// intersections (nested, merged rectangles, curved shapes), restorations
// to earlier clips, resets, layers and knockout drawing, the clip's
// visible bounds agree with those of a fresh context given the same
// region (outside layers); without layers, every fill's pixels agree too.
TEST(Clip, RestoringEarlierClipsMatchesApplyingThemAnew) {
  for (const bool layers : {false, true}) {
    SCOPED_TRACE(layers ? "with layers" : "without layers");
    auto bitmap = WhiteBitmap(64, 64);
    auto expected = WhiteBitmap(64, 64);
    Graphics g(*bitmap);
    std::vector<ClipRegion> saved{g.GetClip()};
    uint32_t seed = 12345;
    const auto next = [&](uint32_t n) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 8) % n;
    };
    int open = 0;
    for (int step = 0; step < 600; ++step) {
      const uint32_t op = next(layers ? 9 : 7);
      if (op <= 1) {
        const double x = next(48), y = next(48);
        if (next(3) == 0) {
          Path round;
          round.MoveTo({x, y + 8});
          round.CurveTo({x, y}, {x + 16, y}, {x + 16, y + 8});
          round.CurveTo({x + 16, y + 16}, {x, y + 16}, {x, y + 8});
          round.Close();
          g.IntersectClip(round);
        } else {
          g.IntersectClip(RectPath(x, y, 4 + next(40), 4 + next(40)));
        }
        saved.push_back(g.GetClip());
      } else if (op <= 3) {
        g.SetClip(saved[next(static_cast<uint32_t>(saved.size()))]);
      } else if (op == 4) {
        if (next(8) == 0) g.ResetClip();
      } else if (op <= 6) {
        const Argb colour = MakeRgb(uint8_t(next(256)), uint8_t(next(256)), uint8_t(next(256)));
        g.FillRect({0, 0, 64, 64}, SolidBrush{colour});
        if (!layers) {
          Graphics fresh(*expected);
          fresh.SetClip(g.GetClip());
          fresh.FillRect({0, 0, 64, 64}, SolidBrush{colour});
        }
      } else if (op == 7 && open < 4) {
        GroupStyle style;
        style.opacity = 0.5;
        style.knockout = next(2) == 0;
        g.BeginGroup(style);
        ++open;
      } else if (open > 0) {
        g.EndGroup();
        --open;
      }
      // Inside a layer the rasteriser reports the layer's own extents.
      if (open > 0) continue;
      auto scratch = WhiteBitmap(64, 64);
      Graphics fresh(*scratch);
      fresh.SetClip(g.GetClip());
      const Rect a = g.VisibleClipBounds(), b = fresh.VisibleClipBounds();
      ASSERT_EQ(a.x, b.x) << "step " << step;
      ASSERT_EQ(a.y, b.y) << "step " << step;
      ASSERT_EQ(a.width, b.width) << "step " << step;
      ASSERT_EQ(a.height, b.height) << "step " << step;
    }
    while (open-- > 0) g.EndGroup();
    EXPECT_EQ(g.recoveries(), 0u);
    if (!layers) {
      for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) ASSERT_EQ(bitmap->Pixel(x, y), expected->Pixel(x, y)) << x << "," << y;
      }
    }
  }
}

// A clip path of many figures is given to the rasteriser, for each fill,
// as only the figures near the fill. Checked against the whole path: the
// same small fills (curved, slanted, translucent, at fractional places)
// are drawn once as they are and once with two empty figures added at
// opposite corners of the bitmap, which cover nothing but make the fill's
// bounds meet every figure. Clip figures are rings of curves (nonzero and
// even-odd, one inside the other), slanted triangles and rectangles,
// some of them straddling the fills' edges.
TEST(Clip, ManyFigureClipGivesTheSamePixelsAsTheWholePath) {
  const auto ellipse = [](Path& p, double cx, double cy, double rx, double ry) {
    constexpr double k = 0.5523;
    p.MoveTo({cx + rx, cy});
    p.CurveTo({cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry});
    p.CurveTo({cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy});
    p.CurveTo({cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry});
    p.CurveTo({cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy});
    p.Close();
  };
  for (const FillRule rule : {FillRule::kNonZero, FillRule::kEvenOdd}) {
    Path clip(rule);
    for (int i = 0; i < 24; ++i) {
      for (int j = 0; j < 24; ++j) {
        const double x = 3.3 + i * 5.1, y = 2.7 + j * 5.3;
        if ((i + j) % 3 == 0) {
          ellipse(clip, x, y, 2.6, 1.9);
          ellipse(clip, x, y, 1.2, 0.8);  // a hole under even-odd
        } else if ((i + j) % 3 == 1) {
          clip.MoveTo({x - 2.5, y + 2.2});
          clip.LineTo({x + 2.9, y + 1.7});
          clip.LineTo({x + 0.3, y - 2.6});
          clip.Close();
        } else {
          clip.AddRect({x - 2.2, y - 1.6, 4.1, 3.3});
        }
      }
    }
    ASSERT_GT(clip.segments().size(), 1000u);
    const auto draw = [&](bool whole) {
      auto bitmap = WhiteBitmap(128, 132);
      Graphics g(*bitmap);
      g.IntersectClip(RectPath(0.5, 0.25, 126.3, 131.1));
      g.IntersectClip(clip);
      for (int n = 0; n < 60; ++n) {
        Path fill;
        const double x = 1.7 + (n * 37) % 120, y = 2.1 + (n * 53) % 125;
        if (n % 2 == 0) {
          ellipse(fill, x, y, 1.5 + n % 5, 1.1 + n % 3);
        } else {
          fill.MoveTo({x, y});
          fill.LineTo({x + 7.4, y + 1.3});
          fill.LineTo({x + 2.2, y + 6.9});
          fill.Close();
        }
        if (whole) {
          fill.MoveTo({0, 0});
          fill.Close();
          fill.MoveTo({128, 132});
          fill.Close();
        }
        const uint8_t alpha = n % 3 == 0 ? 255 : 140;
        g.FillPath(fill, SolidBrush{MakeArgb(alpha, uint8_t(n * 40), uint8_t(255 - n * 3), uint8_t(n * 7))});
      }
      return bitmap;
    };
    const auto near = draw(false), whole = draw(true);
    int painted = 0;
    for (int y = 0; y < near->height(); ++y) {
      for (int x = 0; x < near->width(); ++x) {
        ASSERT_EQ(near->Pixel(x, y), whole->Pixel(x, y)) << x << "," << y << " rule " << int(rule);
        painted += near->Pixel(x, y) != kWhite;
      }
    }
    EXPECT_GT(painted, 200);
  }
}

}  // namespace
}  // namespace quarvel::draw
