// Text showing as pixels: placement by the text state (spacing, scaling,
// rise, TJ adjustments), Type 3 glyph procedures, render modes and text
// clipping, and fonts drawn from installed faces.
#include <gtest/gtest.h>

#include "render_fixture.h"

namespace quarvel::render {
namespace {

// A Type 3 font whose glyph "sq" (codes 32 and 65) is a filled unit square
// of glyph space 1000 x 1000, 1000 wide: object 5, its procedure object 6.
std::vector<std::string> SquareFont() {
  // Widths 32..65: 1000 for both codes used, 0 between.
  std::string widths = "[1000";
  for (int c = 33; c < 65; ++c) widths += " 0";
  widths += " 1000]";
  return {"<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 1000 1000]"
            " /CharProcs << /sq 6 0 R >> /Encoding << /Differences [32 /sq 65 /sq] >>"
            " /FirstChar 32 /LastChar 65 /Widths " + widths + " /Resources << >> >>",
          StreamObject("", "1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f")};
}

struct Probe {
  int x, y;
  bool ink;
};

struct TextCase {
  const char* name;
  std::string content;
  std::vector<Probe> probes;
};

class TextTest : public RenderFixture {
 protected:
  void SetUp() override {
    Width = 60;
    Height = 30;
  }
  bool Ink(int x, int y) const {
    const Rgb8 c = At(x, y);
    return c.R + c.G + c.B < 3 * 128;
  }
  int InkIn(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) n += Ink(x, y) ? 1 : 0;
    }
    return n;
  }
};

TEST_F(TextTest, PlacesType3GlyphsByTheTextState) {
  const std::string res = "<< /Font << /F 5 0 R >> >>";
  const std::vector<TextCase> cases = {
      {"two glyphs side by side", "BT /F 10 Tf 0 0 Td (AA) Tj ET", {{5, 5, true}, {15, 5, true}, {25, 5, false}}},
      {"Tj continues where the last ended", "BT /F 10 Tf (A) Tj (A) Tj ET", {{15, 5, true}, {25, 5, false}}},
      {"character spacing", "BT /F 10 Tf 5 Tc (AA) Tj ET", {{12, 5, false}, {17, 5, true}, {24, 5, true}}},
      {"word spacing on code 32", "BT /F 10 Tf 10 Tw ( A) Tj ET", {{5, 5, true}, {15, 5, false}, {25, 5, true}}},
      {"word spacing not on other codes", "BT /F 10 Tf 10 Tw (AA) Tj ET", {{15, 5, true}}},
      {"horizontal scaling", "BT /F 10 Tf 50 Tz (AA) Tj ET", {{2, 5, true}, {7, 5, true}, {12, 5, false}}},
      {"TJ moves back by thousandths", "BT /F 10 Tf [(A) -1000 (A)] TJ ET",
       {{5, 5, true}, {15, 5, false}, {25, 5, true}, {35, 5, false}}},
      {"TJ under horizontal scaling", "BT /F 10 Tf 50 Tz [(A) -2000 (A)] TJ ET",
       {{2, 5, true}, {10, 5, false}, {17, 5, true}}},
      {"rise", "BT /F 10 Tf 8 Ts (A) Tj ET", {{5, 4, false}, {5, 12, true}}},
      {"text matrix", "BT /F 10 Tf 2 0 0 1 20 10 Tm (A) Tj ET", {{25, 15, true}, {35, 15, true}, {15, 15, false}}},
      {"invisible Type 3 text still advances", "BT /F 10 Tf 3 Tr (A) Tj 0 Tr (A) Tj ET", {{5, 5, false}, {15, 5, true}}},
      {"size 0 shows nothing", "BT /F 0 Tf (A) Tj /F 10 Tf (A) Tj ET", {{5, 5, true}, {15, 5, false}}},
      {"quote operators move to the next line", "BT /F 10 Tf 0 20 Td 10 TL (A) ' ET", {{5, 15, true}, {5, 25, false}}},
  };
  for (const TextCase& c : cases) {
    Render(c.content, res, SquareFont());
    EXPECT_EQ(Error, "") << c.name;
    for (const Probe& p : c.probes) EXPECT_EQ(Ink(p.x, p.y), p.ink) << c.name << " at " << p.x << "," << p.y;
  }
}

TEST_F(TextTest, Type3GlyphsTakeTheFillColourAfterD1) {
  Render("BT /F 10 Tf 1 0 0 rg (A) Tj ET", "<< /Font << /F 5 0 R >> >>", SquareFont());
  EXPECT_EQ(At(5, 5), (Rgb8{255, 0, 0}));
  // An uncoloured glyph's strokes take the fill colour too, not the
  // stroke colour of the text's state.
  std::vector<std::string> font = SquareFont();
  font[1] = StreamObject("", "1000 0 0 0 1000 1000 d1 200 w 100 100 800 800 re S");
  Render("BT /F 10 Tf 1 0 0 rg 0 0 1 RG (A) Tj ET", "<< /Font << /F 5 0 R >> >>", font);
  EXPECT_EQ(At(1, 5), (Rgb8{255, 0, 0}));
  EXPECT_EQ(At(5, 5), kWhite8);
}

TEST_F(TextTest, AGlyphProcedureThatShowsItsOwnFontStops) {
  // The procedure of "sq" shows "A" with its own font: the nesting guard
  // ends the recursion with an error and no crash.
  std::vector<std::string> font = SquareFont();
  font[0].replace(font[0].find("/Resources << >>"), 16, "/Resources << /Font << /F 5 0 R >> >>");
  font[1] = StreamObject("", "1000 0 0 0 1000 1000 d1 BT /F 1 Tf (A) Tj ET");
  Render("BT /F 10 Tf (A) Tj ET", "<< /Font << /F 5 0 R >> >>", font);
  EXPECT_NE(Error, "");
}

// Text from a standard font, drawn from the installed face that stands in
// for it.
class InstalledFontTextTest : public TextTest {
 protected:
  const std::string kRes = "<< /Font << /H << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
};

TEST_F(InstalledFontTextTest, FillsGlyphsWhereTheyStand) {
  Render("BT /H 24 Tf 2 4 Td (HH) Tj ET", kRes);
  EXPECT_EQ(Error, "");
  // Helvetica's H is 722/1000 wide and 718 high: two of them at 24 pt span
  // x 2..37 and y 4..21.
  EXPECT_GT(InkIn(2, 4, 20, 21), 40);
  EXPECT_GT(InkIn(20, 4, 37, 21), 40);
  EXPECT_EQ(InkIn(0, 23, 60, 30), 0);
  EXPECT_EQ(InkIn(39, 0, 60, 30), 0);
}

// Filled glyphs go through glyph masks rasterised once; fill-and-clip
// glyphs are filled as outlines. Both put the same ink in the same place.
TEST_F(InstalledFontTextTest, GlyphMasksFillWhereOutlinesDo) {
  auto ink = [&](int mode) {
    Render("BT /H 17 Tf " + std::to_string(mode) + " Tr 2.3 6.6 Td (HxHx) Tj ET", kRes);
    std::vector<int> columns;
    for (int x = 0; x < 60; ++x) columns.push_back(InkIn(x, 0, x + 1, 30));
    return columns;
  };
  const std::vector<int> masks = ink(0), outlines = ink(4);
  int total = 0, differ = 0;
  for (size_t x = 0; x < masks.size(); ++x) {
    total += masks[x];
    differ += std::abs(masks[x] - outlines[x]);
  }
  EXPECT_GT(total, 100);
  EXPECT_LE(differ, total / 20);
}

TEST_F(InstalledFontTextTest, RenderModes) {
  Render("BT /H 24 Tf 3 Tr 2 4 Td (HH) Tj ET", kRes);
  EXPECT_EQ(InkIn(0, 0, 60, 30), 0) << "invisible";
  // Clip mode: the glyphs clip the fill that follows the text object.
  Render("BT /H 24 Tf 7 Tr 2 4 Td (H) Tj ET 0 0 60 30 re f", kRes);
  EXPECT_GT(InkIn(2, 4, 20, 21), 40);
  EXPECT_LT(InkIn(2, 4, 20, 21), 17 * 18);
  EXPECT_EQ(InkIn(25, 0, 60, 30), 0);
}

}  // namespace
}  // namespace quarvel::render
