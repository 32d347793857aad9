// Axial shadings (sh and shading patterns) and tiling patterns on the page.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "render_fixture.h"

namespace quarvel::render {
namespace {

constexpr const char* kRedToBlue = "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] >>";

std::string Axial(const std::string& space, const std::string& function, const std::string& coords,
                  const std::string& extend = "[true true]") {
  return "<< /ShadingType 2 /ColorSpace " + space + " /Function " + function + " /Coords " + coords +
         " /Extend " + extend + " >>";
}

class PatternPaintTest : public RenderFixture {
 protected:
  // Tiles are filtered when scaled: allow a step of rounding.
  static bool Near(Rgb8 a, Rgb8 b) {
    return std::abs(a.R - b.R) <= 2 && std::abs(a.G - b.G) <= 2 && std::abs(a.B - b.B) <= 2;
  }
};

TEST_F(PatternPaintTest, ShadingOperatorPaintsTheClipArea) {
  const std::string resources = "<< /Shading << /Sh0 " + Axial("/DeviceRGB", kRedToBlue, "[0 0 20 0]") +
                                " /Grey " + Axial("/DeviceGray", "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] >>", "[0 0 20 0]") +
                                " /Cmyk " + Axial("[/ICCBased 5 0 R]", "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] >>", "[0 0 20 0]") +
                                " /Short " + Axial("/DeviceRGB", kRedToBlue, "[5 0 15 0]", "[false false]") +
                                " >> >>";
  const std::vector<std::string> extra = {StreamObject("/N 4", "")};

  Render("/Sh0 sh", resources, extra);
  EXPECT_EQ(Error, "");
  EXPECT_GT(At(0, 10).R, 240);
  EXPECT_LT(At(0, 10).B, 15);
  EXPECT_GT(At(19, 10).B, 240);
  EXPECT_NEAR(At(10, 3).R, 115, 15);
  EXPECT_EQ(At(10, 3), At(10, 17));  // constant across the axis

  Render("0 0 10 20 re W n /Sh0 sh", resources, extra);
  EXPECT_EQ(At(15, 10), kWhite8);
  EXPECT_GT(At(5, 10).R, 120);

  Render("/Grey sh", resources, extra);
  EXPECT_LT(At(0, 10).R, 15);
  EXPECT_GT(At(19, 10).R, 240);
  EXPECT_EQ(At(10, 10).R, At(10, 10).B);

  Render("/Cmyk sh", resources, extra);
  EXPECT_GT(At(0, 10).R, 240);
  EXPECT_LT(At(19, 10).R, 60);

  // Ends that are not extended paint nothing beyond them.
  Render("/Short sh", resources, extra);
  EXPECT_EQ(At(2, 10), kWhite8);
  EXPECT_EQ(At(17, 10), kWhite8);
  EXPECT_GT(At(6, 10).R, 200);

  // sh leaves the fill colour alone; a missing shading paints nothing.
  Render("0 1 0 rg /Sh0 sh 0 0 4 4 re f /Missing sh", resources, extra);
  EXPECT_EQ(At(2, 2), (Rgb8{0, 255, 0}));
  EXPECT_GT(At(19, 10).B, 240);
}

TEST_F(PatternPaintTest, ShadingPatternsFillPaths) {
  const std::string resources =
      "<< /Pattern << /P0 << /PatternType 2 /Shading " + Axial("/DeviceRGB", kRedToBlue, "[0 0 10 0]") +
      " /Matrix [1 0 0 1 10 0] >> >> >>";
  // The pattern matrix moves the gradient to start at x = 10.
  Render("/Pattern cs /P0 scn 0 0 20 10 re f", resources);
  EXPECT_EQ(Error, "");
  EXPECT_EQ(At(5, 5), (Rgb8{255, 0, 0}));
  EXPECT_GT(At(19, 5).B, 220);
  EXPECT_EQ(At(5, 15), kWhite8);
  // Pattern space stays the page's: cm after setting the pattern moves
  // the path, not the gradient.
  Render("/Pattern cs /P0 scn 1 0 0 1 0 10 cm 0 0 20 10 re f", resources);
  EXPECT_EQ(At(5, 15), (Rgb8{255, 0, 0}));
  // Another colour clears the pattern.
  Render("/Pattern cs /P0 scn 0 g 0 0 20 10 re f", resources);
  EXPECT_EQ(At(15, 5), kBlack8);
}

TEST_F(PatternPaintTest, EveryShadingTypePaints) {
  // Radial: red at the centre of a circle of radius 8, blue at its rim,
  // nothing beyond it without Extend.
  const std::string radial = "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [10 10 0 10 10 8] /Function " +
                             std::string(kRedToBlue) + " >>";
  // Function-based: grey from x over [0 20], through a calculator function.
  const std::string function = "<< /ShadingType 1 /ColorSpace /DeviceGray /Domain [0 20 0 20] /Function 5 0 R >>";
  // A free-form triangle, 16-bit coordinates over [0 20], colours in RGB.
  const auto coord = [](int v) { return std::string{char((v * 65535 / 20) >> 8), char((v * 65535 / 20) & 255)}; };
  std::string triangle;
  for (const auto& [x, y, r, g, b] : {std::array{0, 0, 255, 0, 0}, {20, 0, 0, 255, 0}, {0, 20, 0, 0, 255}}) {
    triangle += std::string(1, '\0') + coord(x) + coord(y) + char(r) + char(g) + char(b);
  }
  const std::vector<std::string> extra = {
      StreamObject("/FunctionType 4 /Domain [0 20 0 20] /Range [0 1]", "{ pop 20 div }"),
      StreamObject("/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 /BitsPerComponent 8 /BitsPerFlag 8 "
                   "/Decode [0 20 0 20 0 1 0 1 0 1]", triangle),
  };
  const std::string resources = "<< /Shading << /R " + radial + " /F " + function + " /T 6 0 R >> >>";

  Render("/R sh", resources, extra);
  EXPECT_EQ(Error, "");
  EXPECT_GT(At(10, 10).R, 230);
  EXPECT_GT(At(17, 10).B, 180);
  EXPECT_EQ(At(0, 0), kWhite8);

  Render("/F sh", resources, extra);
  EXPECT_LT(At(0, 10).R, 15);
  EXPECT_NEAR(At(10, 10).R, 134, 8);
  EXPECT_GT(At(19, 3).R, 240);

  Render("/T sh", resources, extra);
  EXPECT_GT(At(1, 1).R, 200);
  EXPECT_GT(At(17, 1).G, 150);
  EXPECT_GT(At(1, 17).B, 150);
  EXPECT_EQ(At(18, 18), kWhite8);  // beyond the triangle
}

TEST_F(PatternPaintTest, ShadingWorkOfAPageIsBounded) {
  // Two function-based shadings filling a 1024-pixel page take turns, so
  // each fill samples its function anew (a million samples). After the
  // page's budget of shading work, later fills of such shadings paint
  // nothing, while plain fills go on.
  Width = Height = 1024;
  const std::vector<std::string> extra = {
      StreamObject("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1]", "{ pop pop 0.2 }"),
      StreamObject("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1]", "{ pop pop 0.6 }"),
  };
  const std::string resources =
      "<< /Shading << /A << /ShadingType 1 /ColorSpace /DeviceGray /Matrix [1024 0 0 1024 0 0] /Function 5 0 R >> "
      "/B << /ShadingType 1 /ColorSpace /DeviceGray /Matrix [1024 0 0 1024 0 0] /Function 6 0 R >> >> >>";
  std::string content;
  for (int i = 0; i < 4; ++i) content += "/A sh /B sh ";
  Render(content + "q 0 0 10 10 re W n /A sh Q 0 0 1 rg 20 0 10 10 re f", resources, extra);
  EXPECT_EQ(Error, "");
  EXPECT_EQ(At(500, 500), (Rgb8{153, 153, 153}));  // the eighth fill, B, painted
  EXPECT_EQ(At(5, 5), (Rgb8{153, 153, 153}));      // the ninth, A, did not
  EXPECT_EQ(At(25, 5), (Rgb8{0, 0, 255}));
}

TEST_F(PatternPaintTest, TilingPatternsRepeatTheirCell) {
  const std::string cell = "/PatternType 1 /PaintType 1 /TilingType 1 /Resources << >>";
  const std::vector<std::string> extra = {
      StreamObject(cell + " /BBox [0 0 4 4] /XStep 4 /YStep 4", "0 g 0 0 2 2 re f"),
      StreamObject(cell + " /BBox [0 0 4 4] /XStep 4 /YStep 4 /Matrix [1 0 0 1 1 1]", "0 g 0 0 2 2 re f"),
      StreamObject(cell + " /BBox [0 0 0 4] /XStep 4 /YStep 4", "0 g 0 0 2 2 re f"),
      StreamObject(cell + " /BBox [0 0 4 4] /XStep 0 /YStep 4", "0 g 0 0 2 2 re f"),
      StreamObject(cell + " /BBox [0 0 4 -4] /XStep 4 /YStep 4", "0 g 0 -4 2 2 re f"),
      StreamObject(cell + " /BBox [0 0 40 40] /XStep 40 /YStep 40", "1 0 0 rg 0 0 20 20 re f"),
  };
  const std::string resources =
      "<< /Pattern << /T 5 0 R /Moved 6 0 R /Flat 7 0 R /NoStep 8 0 R /Upside 9 0 R /Big 10 0 R >> >>";
  Render("/Pattern cs /T scn 0 0 20 20 re f", resources, extra);
  EXPECT_EQ(Error, "");
  for (const auto& [x, y] : {std::pair{0, 0}, {1, 1}, {4, 4}, {5, 9}, {17, 13}}) EXPECT_PRED2(Near, At(x, y), kBlack8) << x << "," << y;
  for (const auto& [x, y] : {std::pair{2, 2}, {3, 0}, {0, 3}, {6, 6}, {19, 19}}) EXPECT_PRED2(Near, At(x, y), kWhite8) << x << "," << y;

  Render("/Pattern cs /Moved scn 0 0 20 20 re f", resources, extra);
  EXPECT_PRED2(Near, At(0, 0), kWhite8);
  EXPECT_PRED2(Near, At(1, 1), kBlack8);
  EXPECT_PRED2(Near, At(3, 3), kWhite8);

  // Cells without area or steps paint nothing at all.
  for (const char* name : {"/Flat", "/NoStep"}) {
    Render("0 1 0 rg 0 0 20 20 re f /Pattern cs " + std::string(name) + " scn 0 0 20 20 re f", resources, extra);
    EXPECT_EQ(Error, "") << name;
    EXPECT_EQ(At(10, 10), (Rgb8{0, 255, 0})) << name;
  }
  // A box given upside down is the same box.
  Render("/Pattern cs /Upside scn 0 0 20 20 re f", resources, extra);
  EXPECT_PRED2(Near, At(1, 1), kBlack8);
  // A cell larger than the page.
  Render("/Pattern cs /Big scn 0 0 20 20 re f", resources, extra);
  EXPECT_PRED2(Near, At(10, 10), (Rgb8{255, 0, 0}));
}

TEST_F(PatternPaintTest, TilesRepeatAtTheirStepAndShowWhatIsBelow) {
  const std::string cell = "/PatternType 1 /TilingType 1 /Resources << >>";
  const std::vector<std::string> extra = {
      // A 2 x 2 box repeated every 5 units: the gaps stay transparent.
      StreamObject(cell + " /PaintType 1 /BBox [0 0 2 2] /XStep 5 /YStep 5", "0 g 0 0 4 4 re f"),
      // Uncoloured: the cell is a stencil painted in the scn colour.
      StreamObject(cell + " /PaintType 2 /BBox [0 0 4 4] /XStep 4 /YStep 4", "1 0 0 rg 0 0 2 4 re f"),
  };
  const std::string resources =
      "<< /Pattern << /Gap 5 0 R /Stencil 6 0 R >> /ColorSpace << /P [/Pattern /DeviceRGB] "
      "/PS [/Pattern [/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0 0 1] >>]] >> >>";
  Render("0 1 0 rg 0 0 20 20 re f /Pattern cs /Gap scn 0 0 20 20 re f", resources, extra);
  EXPECT_EQ(Error, "");
  EXPECT_PRED2(Near, At(0, 0), kBlack8);
  EXPECT_PRED2(Near, At(1, 1), kBlack8);
  EXPECT_PRED2(Near, At(3, 3), (Rgb8{0, 255, 0}));  // the clipped-off part of the cell
  EXPECT_PRED2(Near, At(5, 5), kBlack8);
  EXPECT_PRED2(Near, At(7, 1), (Rgb8{0, 255, 0}));

  Render("/P cs 0 0.5 0 /Stencil scn 0 0 20 20 re f", resources, extra);
  EXPECT_PRED2(Near, At(1, 1), (Rgb8{0, 128, 0}));
  EXPECT_PRED2(Near, At(3, 1), kWhite8);
  EXPECT_PRED2(Near, At(5, 1), (Rgb8{0, 128, 0}));
  Render("/PS cs 1 /Stencil scn 0 0 20 20 re f", resources, extra);
  EXPECT_PRED2(Near, At(1, 1), (Rgb8{0, 0, 255}));
}

// A tile is rendered when its pattern first paints where a copy of its
// cell can show, not when the pattern is set. The cell here paints with
// itself, which ends in an error text once it is rendered: that shows
// when it was.
TEST_F(PatternPaintTest, TilesAreRenderedOnlyWhereACopyShows) {
  const std::vector<std::string> extra = {StreamObject(
      "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 4 4] /XStep 100 /YStep 100"
      " /Resources << /Pattern << /Self 5 0 R >> >>",
      "/Pattern cs /Self scn 0 0 4 4 re f")};
  const std::string resources = "<< /Pattern << /Self 5 0 R >> >>";
  Render("/Pattern cs /Self scn 0 1 0 rg 0 0 20 20 re f", resources, extra);
  EXPECT_EQ(Error, "") << "set, then replaced before painting";
  // Copies stand at 0 and 100 units: none reaches a clip from 10 to 16.
  Render("0 1 0 rg 0 0 20 20 re f 10 10 6 6 re W n /Pattern cs /Self scn 0 0 20 20 re f", resources, extra);
  EXPECT_EQ(Error, "");
  EXPECT_EQ(At(12, 12), (Rgb8{0, 255, 0}));
  Render("/Pattern cs /Self scn 0 0 20 20 re f", resources, extra);
  EXPECT_NE(Error.find("Content paints itself"), std::string::npos) << Error;
}

// An uncoloured pattern gets a tile per colour; with tiles of the largest
// size, ten colours pass the tile cache's budget, which then starts over
// without disturbing the fills.
TEST_F(PatternPaintTest, ManyColoursOfALargeUncolouredTile) {
  const std::vector<std::string> extra = {StreamObject(
      "/PatternType 1 /PaintType 2 /TilingType 1 /Resources << >> /BBox [0 0 4 4] /XStep 4 /YStep 4"
      " /Matrix [1000 0 0 1000 0 0]",
      "0 0 4 4 re f")};
  const std::string resources = "<< /Pattern << /T 5 0 R >> /ColorSpace << /P [/Pattern /DeviceGray] >> >>";
  std::string content = "/P cs";
  for (int i = 0; i < 10; ++i) content += " " + std::to_string(i / 10.0) + " /T scn " + std::to_string(2 * i) + " 0 2 20 re f";
  Render(content, resources, extra);
  EXPECT_EQ(Error, "");
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(At(2 * i, 10).R, i * 25.5, 2) << i;
}

// The aliased model has no pattern brushes: the fill keeps its colour.
TEST_F(PatternPaintTest, PatternsAreNotTiledInTheAliasedModel) {
  const std::vector<std::string> extra = {StreamObject(
      "/PatternType 1 /PaintType 1 /TilingType 1 /Resources << >> /BBox [0 0 4 4] /XStep 4 /YStep 4",
      "0 g 0 0 2 2 re f")};
  const std::string resources = "<< /Pattern << /T 5 0 R >> >>";
  Settings.UseGDIPlus = false;
  Render("0 0 1 rg /Pattern cs /T scn 0 0 20 20 re f", resources, extra);
  EXPECT_EQ(At(2, 2), (Rgb8{0, 0, 255}));
}

}  // namespace
}  // namespace quarvel::render
