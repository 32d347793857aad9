#include <gtest/gtest.h>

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
  EXPECT_EQ(top_left.size(), 2u);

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

}  // namespace
}  // namespace quarvel::draw
