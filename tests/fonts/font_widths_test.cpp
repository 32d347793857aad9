// The CID width ranges: first entry wins, clamping, bounded growth.
#include "pdf/fonts/font_widths.h"

#include <gtest/gtest.h>

namespace quarvel::pdf::fonts {
namespace {

// WidthOf is probed on both sides of each range edge, since splitting a later range around an
// earlier one goes wrong most easily by one CID.
TEST(CIDWidths, FirstRangeOfACIDWins) {
  TCIDWidthsBuilder builder;
  builder.Add(10, 20, 700);
  builder.Add(5, 25, 100);   // only 5-9 and 21-25 are new
  builder.Add(15, 15, 999);  // nothing new
  builder.Add(1, 1, 500);
  // The argument becomes the width of CIDs that no range covers, such as 2 and 26.
  const TPDFCIDWidths widths = builder.Finish(1000);
  EXPECT_EQ(widths.Default, 1000);
  EXPECT_EQ(widths.WidthOf(1), 500);
  EXPECT_EQ(widths.WidthOf(2), 1000);
  EXPECT_EQ(widths.WidthOf(5), 100);
  EXPECT_EQ(widths.WidthOf(9), 100);
  EXPECT_EQ(widths.WidthOf(10), 700);
  EXPECT_EQ(widths.WidthOf(15), 700);
  EXPECT_EQ(widths.WidthOf(20), 700);
  EXPECT_EQ(widths.WidthOf(21), 100);
  EXPECT_EQ(widths.WidthOf(25), 100);
  EXPECT_EQ(widths.WidthOf(26), 1000);
  // Find tells an uncovered CID from one whose stored width happens to equal the default; WidthOf
  // alone cannot.
  EXPECT_FALSE(widths.Find(0).has_value());
  for (size_t i = 1; i < widths.Ranges.size(); ++i) {
    // First and Last are both inclusive, so strictly less means ascending ranges that share no
    // CID.
    EXPECT_LT(widths.Ranges[i - 1].Last, widths.Ranges[i].First);
  }
}

TEST(CIDWidths, ClampedReversedAndMerged) {
  TCIDWidthsBuilder builder;
  builder.Add(-5, 2, 300);           // clamped to 0-2
  builder.Add(65530, 1000000, 400);  // clamped to 65530-65535
  builder.Add(9, 3, 999);            // reversed: ignored
  builder.Add(70000, 80000, 999);    // beyond the CIDs
  builder.Add(3, 3, 300);            // joins 0-2
  const TPDFCIDWidths widths = builder.Finish(1);
  // Left are 0-3 at 300 and 65530-65535 at 400.
  ASSERT_EQ(widths.Ranges.size(), 2u);
  EXPECT_EQ(widths.Ranges[0].First, 0);
  EXPECT_EQ(widths.Ranges[0].Last, 3);
  EXPECT_EQ(widths.WidthOf(65535), 400);
  EXPECT_EQ(widths.WidthOf(6), 1);
}

TEST(CIDWidths, ManySmallRangesUnderOneBigOneStayBounded) {
  TCIDWidthsBuilder builder;
  for (int64_t cid = 0; cid < 60000; cid += 2) builder.Add(cid, cid, 1);
  // The 30000 even CIDs keep width 1, so the first big range adds 29999 single odd CIDs and
  // 59999-65535: 60000 ranges in all.
  for (int i = 0; i < 1000; ++i) builder.Add(0, 65535, 2);  // each after the first adds nothing
  const TPDFCIDWidths widths = builder.Finish(0);
  EXPECT_EQ(widths.WidthOf(0), 1);
  EXPECT_EQ(widths.WidthOf(1), 2);
  EXPECT_EQ(widths.WidthOf(65535), 2);
  EXPECT_LE(widths.Ranges.size(), 60001u);
}

}  // namespace
}  // namespace quarvel::pdf::fonts
