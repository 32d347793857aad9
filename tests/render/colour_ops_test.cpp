// Colour operators over every colour space, with functions of every type as
// tint transforms.
#include <gtest/gtest.h>

#include "render/renderer_core.h"
#include "render_fixture.h"

namespace quarvel::render {
namespace {

constexpr const char* kRedToBlue = "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] >>";

class ColourOpsTest : public RenderFixture {
 protected:
  // Fills the page after setting the fill colour with content; the
  // resources name CS0 as space.
  Rgb8 Fill(const std::string& space, const std::string& setColour, const std::vector<std::string>& extra = {}) {
    Render(setColour + " 0 0 20 20 re f", "<< /ColorSpace << /CS0 " + space + " >> >>", extra);
    EXPECT_EQ(Error, "");
    return At(10, 10);
  }
};

TEST_F(ColourOpsTest, DeviceAndCIEBasedSpaces) {
  const std::vector<std::string> profiles = {
      StreamObject("/N 3", ""), StreamObject("/N 1", ""), StreamObject("/N 4", ""),
      StreamObject("/N 3 /Alternate /DeviceGray", "")};
  const struct {
    const char* space;
    const char* colour;
    Rgb8 expected;
  } cases[] = {
      {"/DeviceRGB", "0.5 g", {128, 128, 128}},
      {"/DeviceRGB", "0.25 0.5 1 rg", {64, 128, 255}},
      {"/DeviceRGB", "0 0 0 1 k", {35, 31, 32}},
      {"/DeviceRGB", "1 0 0 0 k", {0, 173, 239}},
      {"/DeviceRGB", "/DeviceRGB cs 1 0 0 sc", {255, 0, 0}},
      {"/DeviceRGB", "/DeviceGray cs 0.2 scn", {51, 51, 51}},
      {"/DeviceRGB", "/DeviceCMYK cs 0 0 0 0 sc", {255, 255, 255}},
      // Components outside 0-1 are limited.
      {"/DeviceRGB", "2 g", {255, 255, 255}},
      {"/DeviceRGB", "-1 2 0.5 rg", {0, 255, 128}},
      // Named spaces from the resources.
      {"/DeviceGray", "/CS0 cs 0.5 sc", {128, 128, 128}},
      {"[/CalGray << /WhitePoint [0.95 1 1.09] >>]", "/CS0 cs 0.5 sc", {128, 128, 128}},
      {"[/CalRGB << /WhitePoint [0.95 1 1.09] >>]", "/CS0 cs 0 1 0 sc", {0, 255, 0}},
      {"[/ICCBased 5 0 R]", "/CS0 cs 0 0 1 scn", {0, 0, 255}},  // N 3, no Alternate
      {"[/ICCBased 6 0 R]", "/CS0 cs 0.5 scn", {128, 128, 128}},
      {"[/ICCBased 7 0 R]", "/CS0 cs 0 0 0 1 scn", {35, 31, 32}},
      {"[/ICCBased 8 0 R]", "/CS0 cs 0.5 scn", {128, 128, 128}},  // by Alternate
      // A space the resources do not have paints as RGB.
      {"/DeviceGray", "/Missing cs 0 1 0 sc", {0, 255, 0}},
      // cs does not change the colour by itself.
      {"/DeviceGray", "1 0 0 rg /CS0 cs", {255, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Fill(c.space, c.colour, profiles), c.expected) << c.space << " " << c.colour;
  }
  Settings.UseGammaCorrection = false;
  EXPECT_EQ(Fill("/DeviceRGB", "0 0 0 1 k"), kBlack8);
}

TEST_F(ColourOpsTest, SpecialSpacesAndFunctionTypes) {
  const std::vector<std::string> objects = {
      // 5: sampled, red at 0 and blue at 1
      StreamObject("/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [2] /BitsPerSample 8",
                   std::string("\xFF\x00\x00\x00\x00\xFF", 6)),
      // 6: stitching, red below 0.5 and blue above
      "<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions ["
      "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [1 0 0] >> "
      "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 1] /C1 [0 0 1] >>] >>",
      // 7: calculator, t to (0, t, 0)
      StreamObject("/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1]", "{ 0 exch 0 }"),
      // 8: a grey ICC profile
      StreamObject("/N 1", ""),
      // 9: two inputs to (a, b, 0)
      StreamObject("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]", "{ 0 }"),
  };
  const std::string grey = "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] >>";
  const struct {
    std::string space;
    const char* colour;
    Rgb8 expected;
  } cases[] = {
      {"[/Separation /Spot /DeviceRGB " + std::string(kRedToBlue) + "]", "/CS0 cs 1 scn", {0, 0, 255}},
      {"[/Separation /Spot /DeviceRGB 5 0 R]", "/CS0 cs 0 scn", {255, 0, 0}},
      {"[/Separation /Spot /DeviceRGB 5 0 R]", "/CS0 cs 1 scn", {0, 0, 255}},
      {"[/Separation /Spot /DeviceRGB 6 0 R]", "/CS0 cs 0.25 scn", {255, 0, 0}},
      {"[/Separation /Spot /DeviceRGB 6 0 R]", "/CS0 cs 0.75 scn", {0, 0, 255}},
      {"[/Separation /Spot /DeviceRGB 7 0 R]", "/CS0 cs 1 scn", {0, 255, 0}},
      {"[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] >>]",
       "/CS0 CS /CS0 cs 1 sc", {35, 31, 32}},
      // Grey alternates paint grey: CalGray, DeviceGray under DeviceN, an
      // ICC profile of one component.
      {"[/Separation /Spot [/CalGray << /WhitePoint [0.95 1 1.09] >>] " + grey + "]", "/CS0 cs 0.25 scn",
       {191, 191, 191}},
      {"[/DeviceN [/Spot] /DeviceGray " + grey + "]", "/CS0 cs 0.25 scn", {191, 191, 191}},
      {"[/Separation /Spot [/ICCBased 8 0 R] " + grey + "]", "/CS0 cs 0.5 scn", {128, 128, 128}},
      // DeviceN takes one operand per colorant, the last on top.
      {"[/DeviceN [/A /B] /DeviceRGB 9 0 R]", "/CS0 cs 1 0.5 scn", {255, 128, 0}},
      {"[/Indexed /DeviceRGB 2 <FF0000 00FF00 0000FF>]", "/CS0 cs 1 scn", {0, 255, 0}},
      {"[/Indexed /DeviceRGB 2 <FF0000 00FF00 0000FF>]", "/CS0 cs 2.9 scn", {0, 0, 255}},  // truncated
      {"[/Indexed /DeviceGray 1 <40C0>]", "/CS0 cs 1 scn", {192, 192, 192}},
      {"[/Indexed [/ICCBased 8 0 R] 1 <40C0>]", "/CS0 cs 0 scn", {64, 64, 64}},
      {"[/Lab << /WhitePoint [0.9505 1 1.089] >>]", "/CS0 cs 100 0 0 scn", {255, 255, 255}},
      {"[/Lab << /WhitePoint [0.9505 1 1.089] >>]", "/CS0 cs 0 0 0 scn", {0, 0, 0}},
      // A pattern that is not there paints white.
      {"/Pattern", "/Pattern cs /Nowhere scn", {255, 255, 255}},
      {"[/Pattern /DeviceRGB]", "/CS0 cs 1 0 0 /Nowhere scn", {255, 255, 255}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Fill(c.space, c.colour, objects), c.expected) << c.space << " " << c.colour;
  }
  // Lab: a positive a* leans red.
  const Rgb8 reddish = Fill("[/Lab << /WhitePoint [0.9505 1 1.089] >>]", "/CS0 cs 50 60 0 scn");
  EXPECT_GT(reddish.R, reddish.B + 60);
}

TEST_F(ColourOpsTest, StrokeAndFillColoursAreSeparate) {
  Render("1 0 0 RG 0 0 1 rg 4 w 4 4 12 12 re B /DeviceGray CS 0.5 SC 0 10 m 20 10 l S");
  EXPECT_EQ(At(8, 13), (Rgb8{0, 0, 255}));
  EXPECT_EQ(At(4, 14), (Rgb8{255, 0, 0}));
  EXPECT_EQ(At(1, 10), (Rgb8{128, 128, 128}));
}

// Colour-space operands resolve to typed handles, each resource once: two
// names of one array share its object, and a pattern space keeps its base.
TEST_F(ColourOpsTest, SpacesResolveToHandlesOncePerResource) {
  Render("", "<< /ColorSpace << /A 7 0 R /B 7 0 R /P [/Pattern 7 0 R] /N /Pattern /C [/ICCBased 6 0 R] /Bad 42 >> >>",
         {kRedToBlue, StreamObject("/N 4", ""), "[/Separation /Spot /DeviceRGB 5 0 R]"});
  TPDFRendererCore& core = Renderer->Core();
  auto* resources = pdf::PDFCast<pdf::TPDFDictionary>(Document->PageTree().GetPage(1)->FindValueByKeyName("Resources"));
  ASSERT_NE(resources, nullptr);

  const TPDFColorSpaceHandle a = core.ResolveColorSpace(resources, "/A");
  ASSERT_EQ(a.Family, cfSeparation);
  ASSERT_NE(a.As<TPDFSeparationColorSpace>(), nullptr);
  EXPECT_EQ(core.ResolveColorSpace(resources, "/B").Object, a.Object);
  EXPECT_EQ(core.ResolveColorSpace(resources, "/A").Object, a.Object);

  const TPDFColorSpaceHandle p = core.ResolveColorSpace(resources, "/P");
  EXPECT_EQ(p.Family, cfPattern);
  ASSERT_NE(p.Base, nullptr);
  EXPECT_EQ(p.Base->Object, a.Object);
  EXPECT_EQ(core.ResolveColorSpace(resources, "/N").Base, nullptr);

  const struct {
    const char* operand;
    TPDFColorFamily family;
  } plain[] = {
      {"/C", cfDeviceCMYK}, {"/Bad", cfDeviceRGB}, {"/Missing", cfDeviceRGB},
      {"/DeviceGray", cfDeviceGray}, {"/Pattern", cfPattern}, {"7", cfDeviceRGB},
  };
  for (const auto& c : plain) {
    const TPDFColorSpaceHandle h = core.ResolveColorSpace(resources, c.operand);
    EXPECT_EQ(h.Family, c.family) << c.operand;
    EXPECT_EQ(h.Object, nullptr) << c.operand;
  }
}

}  // namespace
}  // namespace quarvel::render
