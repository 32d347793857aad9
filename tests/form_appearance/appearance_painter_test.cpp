// The content writer: each state line written once, before the first
// drawing that needs it, and texts that follow each other sharing one
// text object.
#include <gtest/gtest.h>

#include "pdf/forms/appearance_painter.h"
#include "pdf/forms/document_font.h"
#include "tests/forms/form_fixture.h"

namespace quarvel::pdf {
namespace {

// Font is built on Store, and members are built in the order they are declared, so Store has to
// stay above it.
struct TPainterFixture {
  TPainterFixture() { EXPECT_TRUE(Font.NewStandardFont("Helvetica", 5)); }
  TTestStore Store{{}};
  TPDFFont Font{Store, "Helv"};
  TPDFPainter Painter;
};

TEST(AppearancePainter, WritesStateOnceBeforeItsFirstUse) {
  TPainterFixture f;
  TPDFPainter& p = f.Painter;
  p.SetLineWidth(2);
  p.SetFillColor(1, 0, 0.5);
  // The second argument is the top edge: top 20 less height 20 gives the 0 in "0 0 100 20 re".
  p.Rectangle(0, 20, 100, 20, true, true);
  p.Rectangle(1, 19, 98, 18, false, true);
  p.SelectFont(&f.Font, 12);
  p.DrawWideText(2, 5, u"AB");
  p.DrawWideText(2, -9, u"C D");
  // A new colour ends the open text object, so "E" gets a BT of its own while the two texts before
  // it share one.
  p.SetTextColor(0, 0, 1);
  p.DrawWideText(2, -23, u"E");
  EXPECT_EQ(p.GetSource(),
            "0 0 0 RG\n1 0 0.5 rg\n10 M 2 w 0 J 0 j\n[] 0 d\n0 0 100 20 re\nB\n"
            "1 1 98 18 re\nS\n"
            "0 Tr\n/Helv 12 Tf\n0 0 0 rg\n100 Tz\n0 Ts\n0 Tw 0 Tc\n"
            "BT\n1 0 0 1 2 5 Tm\n(AB)Tj\n1 0 0 1 2 -9 Tm\n(C D)Tj\nET\n"
            "0 0 1 rg\nBT\n1 0 0 1 2 -23 Tm\n(E)Tj\nET\n");
}

TEST(AppearancePainter, AlignsMeasuresAndEscapes) {
  TPainterFixture f;
  TPDFPainter& p = f.Painter;
  p.SelectFont(&f.Font, 10);
  // A 667, V 667, no-break space as a space 278.
  EXPECT_NEAR(p.WideTextWidth(u"AV\u00A0"), 16.12, 1e-9);
  // The font box from -225 to 931 at size 10: 1156 * 10 / 1000.
  EXPECT_NEAR(p.TextHeight(), 11.56, 1e-9);
  EXPECT_NEAR(p.TextDescent(), -2.07, 1e-9);
  p.SetTextAlign(paRight);
  p.DrawWideText(100, 0, u"AV");
  p.SetTextAlign(paCentre);
  p.DrawWideText(100, 0, u"(\\)\u00A0");
  const TBytes source = p.GetSource();
  // Two glyphs of 667 at size 10 are 13.34 wide, and 100 - 13.34 is 86.66.
  EXPECT_NE(source.find("1 0 0 1 86.66 0 Tm\n(AV)Tj\n"), TBytes::npos) << source;
  EXPECT_NE(source.find("(\\(\\\\\\) )Tj"), TBytes::npos) << source;
}

TEST(AppearancePainter, LineDashRotationAndLimits) {
  TPainterFixture f;
  TPDFPainter& p = f.Painter;
  p.Rotate(90, 100, 0);
  // A gap this small comes out as a solid line, "[] 0 d".
  p.SetLineDash(3, 0.05);
  // Components are clamped to 0-1 and rounded to four decimals. The line waits for the rectangle,
  // because the lines drawn before it need no fill colour.
  p.SetFillColor(2, -1, 0.123456);
  p.SetLineColorLine("0 0 1 RG");
  p.DrawLine(0, 0.5, 10.00004, 0.5);
  p.SetLineDash(2, 1);
  p.DrawLine(0, 1, 1, 1);
  p.SelectFont(nullptr, 0);
  // Neither filled nor stroked, so the path is ended with "n".
  p.Rectangle(0, 0, 0, 0, false, false);
  EXPECT_EQ(p.GetSource(),
            "0 1 -1 0 100 0\ncm\n0 0 1 RG\n1 w\n[] 0 d\n0 0.5 m 10 0.5 l S\n"
            "[ 2 1 ] 0 d\n0 1 m 1 1 l S\n1 0 0.1235 rg\n0 0 0 0 re\nn\n");
}

}  // namespace
}  // namespace quarvel::pdf
