// TOutlineCache: outlines by selector, stable pointers, and the limits of
// base/limits.h on what one glyph source keeps.
#include "pdf/fonts/outline_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "base/limits.h"

namespace quarvel::pdf::fonts {
namespace {

// With no extra points this is a move, a line and a close: three verbs, of which two carry a
// point. Each extra point adds one line, which is why the limit test counts perGlyph + 2 points.
TGlyphOutline Square(size_t extraPoints = 0) {
  TGlyphOutline outline;
  outline.MoveTo(0, 0);
  for (size_t i = 0; i < extraPoints; ++i) outline.LineTo(static_cast<double>(i), 1);
  outline.LineTo(1, 0);
  outline.Close();
  return outline;
}

TEST(OutlineCache, KeepsFoundAndMissingSelectors) {
  TOutlineCache cache;
  const TGlyphOutline* seen = nullptr;
  // The result says whether the selector is known; the outline itself comes back through seen. A
  // known miss is therefore true with a null pointer.
  EXPECT_FALSE(cache.Find("A", seen));
  const TGlyphOutline* a = cache.Store("A", Square());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(cache.Store("missing", std::nullopt), nullptr);
  // Pointers stay valid while the cache grows.
  for (int i = 0; i < 5000; ++i) cache.Store("G" + std::to_string(i), Square());
  ASSERT_TRUE(cache.Find("A", seen));
  EXPECT_EQ(seen, a);
  EXPECT_EQ(a->Verbs.size(), 3u);
  // A non-null start value makes sure the null checked below was written by Find.
  seen = a;
  ASSERT_TRUE(cache.Find("missing", seen));
  EXPECT_EQ(seen, nullptr);
}

TEST(OutlineCache, PointsLimitTurnsFurtherGlyphsIntoMisses) {
  TOutlineCache cache;
  const size_t perGlyph = size_t(1) << 16;
  // Rounded down to whole glyphs, so one more big outline would pass the limit.
  const size_t fit = limits::kMaxGlyphCachePoints / (perGlyph + 2);
  const TGlyphOutline big = Square(perGlyph);
  for (size_t i = 0; i < fit; ++i) ASSERT_NE(cache.Store("G" + std::to_string(i), big), nullptr) << i;
  EXPECT_LE(cache.Points(), limits::kMaxGlyphCachePoints);
  EXPECT_EQ(cache.Store("one more", big), nullptr);
  const TGlyphOutline* seen = nullptr;
  // The refused glyph is recorded as a miss.
  ASSERT_TRUE(cache.Find("one more", seen));
  EXPECT_EQ(seen, nullptr);
  EXPECT_NE(cache.Store("small", Square()), nullptr);  // what still fits is kept
}

TEST(OutlineCache, EntryLimitStopsKeepingMisses) {
  TOutlineCache cache;
  for (size_t i = 0; i < limits::kMaxGlyphCacheEntries; ++i) cache.Store("M" + std::to_string(i), std::nullopt);
  EXPECT_EQ(cache.Entries(), limits::kMaxGlyphCacheEntries);
  // Store answers null here as for any miss, but keeps no entry, so Find does not know the
  // selector.
  EXPECT_EQ(cache.Store("past", std::nullopt), nullptr);
  const TGlyphOutline* seen = nullptr;
  EXPECT_FALSE(cache.Find("past", seen));
  // Found glyphs are still kept; empty ones share one outline.
  const TGlyphOutline* found = cache.Store("found", Square());
  ASSERT_NE(found, nullptr);
  ASSERT_TRUE(cache.Find("found", seen));
  EXPECT_EQ(seen, found);
  const TGlyphOutline* empty = cache.Store("space", TGlyphOutline());
  // A blank glyph is found, not missing, so it must not read as null.
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->Empty());
}

}  // namespace
}  // namespace quarvel::pdf::fonts
