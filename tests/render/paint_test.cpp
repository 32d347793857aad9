// Paths, painting, strokes and clipping as pixels on small pages.
#include <gtest/gtest.h>

#include "base/limits.h"
#include "render_fixture.h"

namespace quarvel::render {
namespace {

struct Probe {
  int x, y;
  Rgb8 color;
};

struct PaintCase {
  const char* name;
  std::string content;
  std::vector<Probe> probes;
};

class PaintTest : public RenderFixture {
 protected:
  void Check(const std::vector<PaintCase>& cases) {
    for (const PaintCase& c : cases) {
      Render(c.content);
      EXPECT_EQ(Error, "") << c.name;
      for (const Probe& p : c.probes) EXPECT_EQ(At(p.x, p.y), p.color) << c.name << " at " << p.x << "," << p.y;
    }
  }
};

TEST_F(PaintTest, FillsWithBothRules) {
  Check({
      {"rectangle", "1 0 0 rg 2 2 6 6 re f", {{4, 4, {255, 0, 0}}, {1, 4, kWhite8}, {8, 4, kWhite8}}},
      // Two squares drawn the same way round: winding fills the inner one,
      // even-odd leaves it empty.
      {"nonzero", "0 g 2 2 16 16 re 6 6 8 8 re f", {{10, 10, kBlack8}, {3, 3, kBlack8}}},
      {"even-odd", "0 g 2 2 16 16 re 6 6 8 8 re f*", {{10, 10, kWhite8}, {3, 3, kBlack8}}},
      {"F is f", "0 g 2 2 16 16 re 6 6 8 8 re F", {{10, 10, kBlack8}}},
      // An open path is closed for filling; painting ends the path.
      {"triangle", "0 g 0 0 m 20 0 l 0 20 l f 1 0 0 rg 20 20 m 10 20 l 20 10 l f",
       {{2, 2, kBlack8}, {18, 18, {255, 0, 0}}, {12, 12, kWhite8}}},
      {"fill and stroke", "0 0 1 rg 1 0 0 RG 4 w 4 4 12 12 re B", {{10, 10, {0, 0, 255}}, {4, 10, {255, 0, 0}}}},
      {"close and stroke", "2 w 4 4 m 16 4 l 16 16 l s", {{13, 7, kWhite8}, {10, 10, kBlack8}}},
      {"curve", "0 g 0 0 m 0 20 20 20 20 0 c f", {{10, 10, kBlack8}, {1, 19, kWhite8}}},
      {"n paints nothing", "0 g 2 2 6 6 re n 0 0 1 1 re f", {{4, 4, kWhite8}}},
  });
}

TEST_F(PaintTest, StrokesWithWidthCapsJoinsAndDashes) {
  Width = Height = 40;
  Check({
      {"butt cap", "6 w 10 20 m 30 20 l S", {{8, 20, kWhite8}, {11, 20, kBlack8}, {20, 22, kBlack8}}},
      {"round cap", "6 w 1 J 10 20 m 30 20 l S", {{8, 20, kBlack8}, {31, 20, kBlack8}}},
      {"square cap", "6 w 2 J 10 20 m 30 20 l S", {{8, 22, kBlack8}, {31, 22, kBlack8}}},
      // A move and a line to the same point still draws a dot.
      {"dot", "6 w 1 J 20 20 m 20 20 l S", {{20, 20, kBlack8}, {26, 20, kWhite8}}},
      // The miter of a sharp corner reaches far beyond the apex; a bevel
      // and a round join do not.
      {"miter join", "4 w 10.5 4 m 20.5 24 l 30.5 4 l S", {{20, 26, kBlack8}}},
      {"bevel join", "4 w 2 j 10.5 4 m 20.5 24 l 30.5 4 l S", {{20, 26, kWhite8}, {20, 23, kBlack8}}},
      {"round join", "4 w 1 j 10.5 4 m 20.5 24 l 30.5 4 l S", {{20, 26, kWhite8}, {20, 24, kBlack8}}},
      {"miter limit", "4 w 1.5 M 10.5 4 m 20.5 24 l 30.5 4 l S", {{20, 26, kWhite8}}},
      // [3] is 3 on, 3 off; a phase shifts the pattern.
      {"dash", "1 w [3] 0 d 0 20.5 m 40 20.5 l S",
       {{1, 20, kBlack8}, {4, 20, kWhite8}, {7, 20, kBlack8}, {10, 20, kWhite8}}},
      {"dash phase", "1 w [3 3] 3 d 0 20.5 m 40 20.5 l S", {{1, 20, kWhite8}, {4, 20, kBlack8}}},
      {"empty dash is solid", "1 w [] 0 d 0 20.5 m 40 20.5 l S", {{4, 20, kBlack8}}},
      // A width of 0 strokes one unit wide.
      {"zero width", "0 w 0 20.5 m 40 20.5 l S", {{20, 20, kBlack8}, {20, 21, kWhite8}}},
      {"colour", "0 1 0 RG 4 w 0 20 m 40 20 l S", {{20, 20, {0, 255, 0}}}},
  });
}

TEST_F(PaintTest, ClipsWithBothRulesAndRestoresAtQ) {
  const std::string nested = "2 2 16 16 re 6 6 8 8 re ";
  Check({
      {"clip", "2 2 8 8 re W n 0 g 0 0 20 20 re f", {{5, 5, kBlack8}, {15, 15, kWhite8}}},
      {"winding clip", nested + "W n 0 g 0 0 20 20 re f", {{10, 10, kBlack8}, {3, 3, kBlack8}, {0, 0, kWhite8}}},
      {"even-odd clip", nested + "W* n 0 g 0 0 20 20 re f", {{10, 10, kWhite8}, {3, 3, kBlack8}}},
      // The clip keeps W's rule even when the path is filled with f*.
      {"clip rule of W", nested + "W f* 0 g 0 0 20 20 re f", {{10, 10, kBlack8}}},
      // Painting the clipping path clips after the paint.
      {"clip at paint", "1 0 0 rg 2 2 8 8 re W f 0 g 0 0 20 20 re f", {{5, 5, kBlack8}, {15, 15, kWhite8}}},
      {"q Q restores", "q 2 2 8 8 re W n Q 0 g 0 0 20 20 re f", {{15, 15, kBlack8}}},
      {"nested q Q", "q 0 0 10 20 re W n q 0 0 20 10 re W n Q 0 g 0 0 20 20 re f Q",
       {{5, 15, kBlack8}, {15, 5, kWhite8}}},
      // Q without q restores the state saved in the current state.
      {"Q without q", "q 0 0 10 10 re W n Q 0 0 5 5 re W n Q Q 0 g 0 0 20 20 re f", {{15, 15, kBlack8}}},
      // A shading-free sh draws nothing and the clip stays.
      {"clips intersect", "0 0 10 20 re W n 0 0 20 10 re W n 0 g 0 0 20 20 re f",
       {{5, 5, kBlack8}, {15, 5, kWhite8}, {5, 15, kWhite8}}},
  });
}

TEST_F(PaintTest, NullPathClipFollowsTheSetting) {
  Settings.ProcessNullPath = false;
  Render("2 2 8 8 re W n 0 g 0 0 20 20 re f");
  EXPECT_EQ(At(15, 15), kBlack8);
}

TEST_F(PaintTest, GraphicsStateOperators) {
  Check({
      {"cm", "1 0 0 1 10 10 cm 0 g 0 0 5 5 re f", {{12, 12, kBlack8}, {2, 2, kWhite8}}},
      {"cm scales", "2 0 0 2 0 0 cm 0 g 0 0 5 5 re f", {{9, 9, kBlack8}, {11, 11, kWhite8}}},
      {"q Q restores cm and colour", "q 1 0 0 rg 1 0 0 1 10 10 cm Q 0 0 5 5 re f", {{2, 2, kBlack8}}},
      // q left open at the end is restored once; the page is still drawn.
      {"open q", "q 1 0 0 rg 0 0 5 5 re f", {{2, 2, {255, 0, 0}}}},
      // Unknown operators leave their operands on the stack without
      // disturbing later ones.
      {"unknown operators", "1 2 3 zz 0 1 0 rg /Tag MP BX 0 0 5 5 re f EX", {{2, 2, {0, 255, 0}}}},
      // Missing operands read as 0.
      {"missing operands", "1 0 0 rg 0 0 20 20 re f rg 0 0 5 5 re f", {{2, 2, kBlack8}, {10, 10, {255, 0, 0}}}},
      {"d1 stops colour", "d1 1 0 0 rg 0 0 5 5 re f", {{2, 2, kBlack8}}},
      // A cm whose product overflows is ignored.
      {"huge cm", "1e300 0 0 1e300 0 0 cm 1e300 0 0 1e300 0 0 cm 0 g 0 0 5 5 re f", {{2, 2, kBlack8}}},
  });
}

TEST_F(PaintTest, ExtGStateParameters) {
  const std::string resources =
      "<< /ExtGState << /Half << /ca 0.5 /CA 0.25 >> /Wide << /Type /ExtGState /LW 6 /LC 1 /D [[2 2] 0] >> "
      "/NotGS << /Type /Pattern /ca 0 >> /Blend << /BM /Multiply /SMask << /S /Luminosity >> >> >> >>";
  Render("/Half gs 1 0 0 rg 0 0 10 10 re f 0 0 1 RG 4 w 10 15 m 20 15 l S", resources);
  EXPECT_EQ(At(5, 5), (Rgb8{255, 127, 127}));
  EXPECT_EQ(At(15, 15), (Rgb8{191, 191, 255}));
  Render("/Wide gs 10 10 m 10 10 l S", resources);
  EXPECT_EQ(At(10, 11), kBlack8);  // round cap of width 6
  Render("/NotGS gs /Blend gs 0 g 0 0 10 10 re f", resources);
  EXPECT_EQ(At(5, 5), kBlack8);
  EXPECT_EQ(Error, "");
}

TEST_F(PaintTest, FallbackModelIsAliasedWithoutClipOrAlpha) {
  const std::string content = "0 g 0.6 0.6 9 9 re f";
  Render(content);
  const Rgb8 smooth = At(0, 0);
  EXPECT_NE(smooth, kBlack8);
  EXPECT_NE(smooth, kWhite8);  // anti-aliased edge

  Settings.FileName = u"C:\\other\\render.dll";
  Render(content);
  EXPECT_EQ(At(0, 0), kWhite8);  // coordinates rounded to integers, no blending
  EXPECT_EQ(At(1, 1), kBlack8);
  // Clipping and alpha are not part of that model.
  Render("2 2 8 8 re W n 0 g 0 0 20 20 re f", "<< >>");
  EXPECT_EQ(At(15, 15), kBlack8);
  Render("/H gs 1 0 0 rg 0 0 10 10 re f", "<< /ExtGState << /H << /ca 0.5 >> >> >>");
  EXPECT_EQ(At(5, 5), (Rgb8{255, 0, 0}));

  Settings = TGDIPlusSettings{};
  Settings.UseGDIPlus = false;
  Render(content);
  EXPECT_EQ(At(0, 0), kWhite8);
}

TEST_F(PaintTest, SmoothingOffDrawsAliased) {
  Settings.Smoothing = false;
  Render("0 g 0.4 0.4 9 9 re f");
  EXPECT_EQ(At(0, 0), kBlack8);  // the pixel centre is inside
  EXPECT_EQ(At(9, 9), kWhite8);
}

TEST_F(PaintTest, DrawsAtTheGivenResolution) {
  Dpi = 144;
  Render("0 g 0 0 5 5 re f");
  EXPECT_EQ(Bitmap->width(), 40);
  EXPECT_EQ(At(9, 9), kBlack8);
  EXPECT_EQ(At(10, 10), kWhite8);
}

}  // namespace
}  // namespace quarvel::render

namespace quarvel::render {
namespace {

// Extreme operands from a file: nothing crashes, nothing is left half
// drawn, and later content still paints.
TEST_F(PaintTest, ExtremeOperandsAreHarmless) {
  const char* contents[] = {
      "999999999999999999999 w 0 0 m 10 10 l S",
      "1 w [1e30 0.000000000001] 1e30 d 0 0 m 20 20 l S",
      "[0 0] 0 d 0 0 m 20 20 l S [-1 2] 0 d 0 0 m 20 20 l S",
      "-5 M 4 w 0 0 m 10 20 l 20 0 l S 99999999999 M 0 0 m 10 20 l 20 0 l S",
      "99999 J 99999 j -3 J 0 0 m 20 20 l S",
      "0 0 0 0 0 0 cm 0 0 20 20 re f",
      "99999999999999 99999999999999 99999999999999 99999999999999 re f",
      "0 0 m 99999999999999 -99999999999999 99999999999999 0 0 99999999999999 c f",
      "q q q q Q Q Q Q Q Q Q Q W n W* n h h h S s f b B n",
      "BI ID EI", "BI /W 99999999999 /H 99999999999 /BPC 8 /CS /RGB ID x EI",
      "/Nothing Do /Nothing sh /Nothing gs /Nothing cs 1 scn /Pattern cs scn EMC EMC BDC BMC",
  };
  for (const char* content : contents) {
    Render("q " + std::string(content) + " Q 0 1 0 rg 0 0 3 3 re f");
    EXPECT_EQ(Error, "") << content;
    EXPECT_EQ(At(1, 1), (Rgb8{0, 255, 0})) << content;
  }
}

// A path longer than the segment limit keeps its first segments and is
// still painted; the limit is reported once for the page.
TEST_F(PaintTest, LongPathsStopAtTheSegmentLimit) {
  std::string content = "1 0 0 RG 4 w 0 5 m 5 5 l ";
  const int64_t lines = limits::kMaxPathSegments + 100;
  content.reserve(content.size() + static_cast<size_t>(lines) * 8);
  for (int64_t i = 0; i < lines; ++i) content += "6 5 l\n";  // back and forth near the start
  content += "19 5 l S";                                    // beyond the limit: left out
  Render(content);
  EXPECT_EQ(Error, "");
  EXPECT_EQ(At(2, 5), (Rgb8{255, 0, 0}));
  EXPECT_EQ(At(15, 5), kWhite8);
  EXPECT_EQ(Document->Diagnostics().LimitTrips(limits::kMaxPathSegments.Name), 1u);
}

// Clips stacked past the graphics state depth keep one rectangle each
// state and leave the clip right: only the overlap of every rectangle.
TEST_F(PaintTest, StackedClipsPastTheStateDepth) {
  std::string content;
  for (int i = 0; i < limits::kMaxGraphicsStateDepth + 2000; ++i) content += "q 2 2 10 10 re W n\n";
  content += "q 4 4 20 20 re W n 1 0 0 rg 0 0 30 30 re f";
  Render(content);
  EXPECT_EQ(Error, "");
  EXPECT_EQ(At(5, 5), (Rgb8{255, 0, 0}));
  EXPECT_EQ(At(3, 3), kWhite8);
  EXPECT_EQ(At(14, 14), kWhite8);
}

}  // namespace
}  // namespace quarvel::render
