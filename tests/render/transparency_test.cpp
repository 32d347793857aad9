// Soft masks, blend modes and transparency groups as content sets them:
// through ExtGStates and form XObjects, on the page.
#include <gtest/gtest.h>

#include <cstdlib>

#include "render_fixture.h"

namespace quarvel::render {
namespace {

class TransparencyTest : public RenderFixture {
 protected:
  static void ExpectNear(Rgb8 got, Rgb8 want, int tolerance, const std::string& what) {
    EXPECT_NEAR(got.R, want.R, tolerance) << what << " got " << got;
    EXPECT_NEAR(got.G, want.G, tolerance) << what << " got " << got;
    EXPECT_NEAR(got.B, want.B, tolerance) << what << " got " << got;
  }
  // Object 5: a group painting grey g over its left half (x < 10) and
  // nothing on the right.
  static std::string MaskGroup(const std::string& grey, const std::string& group = "") {
    return StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 20 20] " + group, grey + " g 0 0 10 20 re f");
  }
};

TEST_F(TransparencyTest, SoftMasksFromLuminosityAndAlpha) {
  struct Case {
    const char* name;
    std::string mask;
    Rgb8 left, right;  // the red fill where the group painted, and beyond
  };
  const std::string identity = "/TR /Identity";
  const std::string invert = "/TR << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] >>";
  const Case cases[] = {
      // Luminosity of white: full; of the black backdrop: nothing.
      {"luminosity", "/S /Luminosity /G 5 0 R", {255, 0, 0}, {255, 255, 255}},
      // A white backdrop lets the fill through where the group painted
      // nothing.
      {"luminosity with backdrop", "/S /Luminosity /G 5 0 R /BC [1]", {255, 0, 0}, {255, 0, 0}},
      {"luminosity inverted", "/S /Luminosity /G 5 0 R " + invert, {255, 255, 255}, {255, 0, 0}},
      // Alpha: where the group painted anything, whatever its colour.
      {"alpha", "/S /Alpha /G 5 0 R /BC [1] " + identity, {255, 0, 0}, {255, 255, 255}},
      {"alpha inverted", "/S /Alpha /G 5 0 R " + invert, {255, 255, 255}, {255, 0, 0}},
  };
  for (const Case& c : cases) {
    const std::string resources = "<< /ExtGState << /M << /SMask << " + c.mask + " >> >> >> >>";
    Render("/M gs 1 0 0 rg 0 0 20 20 re f", resources, {MaskGroup("1")});
    EXPECT_EQ(Error, "") << c.name;
    ExpectNear(At(5, 10), c.left, 2, std::string(c.name) + ", left");
    ExpectNear(At(15, 10), c.right, 2, std::string(c.name) + ", right");
  }
  // A mid-grey luminosity lets half through; SMask None ends the mask.
  const std::string resources = "<< /ExtGState << /M << /SMask << /S /Luminosity /G 5 0 R >> >> "
                                "/N << /SMask /None >> >> >>";
  Render("/M gs 1 0 0 rg 0 0 20 10 re f /N gs 0 0 1 rg 0 10 20 10 re f", resources, {MaskGroup("0.5")});
  ExpectNear(At(5, 5), {255, 128, 128}, 3, "half");
  EXPECT_EQ(At(15, 5), kWhite8);
  ExpectNear(At(15, 15), {0, 0, 255}, 0, "unmasked");
}

TEST_F(TransparencyTest, TheMaskStaysWhereItWasSet) {
  // The mask is placed by the matrix current at gs, not at the paint: a
  // later cm moves the fill but not the mask.
  const std::string resources = "<< /ExtGState << /M << /SMask << /S /Luminosity /G 5 0 R >> >> >> >>";
  Render("/M gs 1 0 0 1 5 0 cm 1 0 0 rg -5 0 20 20 re f", resources, {MaskGroup("1")});
  ExpectNear(At(5, 10), {255, 0, 0}, 2, "under the mask");
  EXPECT_EQ(At(15, 10), kWhite8);
}

TEST_F(TransparencyTest, BlendModesOfSingleObjects) {
  struct Case {
    const char* mode;
    Rgb8 expected;  // (0, 255, 255) over (255, 128, 0)
  };
  const Case cases[] = {
      {"/Normal", {0, 255, 255}},     {"/Multiply", {0, 128, 0}},       {"/Screen", {255, 255, 255}},
      {"/Darken", {0, 128, 0}},       {"/Lighten", {255, 255, 255}},    {"/Difference", {255, 127, 255}},
      {"[/Unknown /Multiply]", {0, 128, 0}},
  };
  for (const Case& c : cases) {
    const std::string resources = "<< /ExtGState << /B << /BM " + std::string(c.mode) + " >> >> >>";
    // The blend mode applies to the next paint even without a colour
    // operator after the gs.
    Render("1 0.5 0 rg 0 0 20 20 re f 0 1 1 rg /B gs 5 5 10 10 re f", resources);
    ExpectNear(At(10, 10), c.expected, 2, c.mode);
    ExpectNear(At(1, 1), {255, 128, 0}, 1, c.mode);
  }
  // The non-separable modes keep the backdrop's luminosity or take the
  // source's hue.
  const std::string resources = "<< /ExtGState << /B << /BM /Luminosity >> >> >>";
  Render("0.5 0.5 0.5 rg 0 0 20 20 re f 1 1 1 rg /B gs 5 5 10 10 re f", resources);
  ExpectNear(At(10, 10), {255, 255, 255}, 2, "luminosity of white");
}

TEST_F(TransparencyTest, BlendModesMeetWhatWasDrawnNotThePaper) {
  // Difference over the bare page paints the colour itself; over white
  // that was drawn, it inverts. Screen likewise.
  for (const char* mode : {"/Difference", "/Screen", "[/Exclusion]"}) {
    const std::string resources = "<< /ExtGState << /B << /BM " + std::string(mode) + " >> >> >>";
    Render("1 g 0 0 10 20 re f /B gs 1 0 0 rg 0 0 20 20 re f", resources);
    ExpectNear(At(15, 10), {255, 0, 0}, 1, std::string(mode) + " on the paper");
    const Rgb8 drawn = At(5, 10);
    if (std::string(mode) == "/Screen") {
      ExpectNear(drawn, {255, 255, 255}, 1, "screen over white");
    } else {
      ExpectNear(drawn, {0, 255, 255}, 1, std::string(mode) + " over white");
    }
  }
  // A blend mode reached only through a form's resources counts too.
  const std::string form = StreamObject(
      "/Type /XObject /Subtype /Form /BBox [0 0 20 20] /Resources << /ExtGState << /B << /BM /Difference >> >> >>",
      "/B gs 1 0 0 rg 0 0 20 20 re f");
  Render("/F Do", "<< /XObject << /F 5 0 R >> >>", {form});
  ExpectNear(At(10, 10), {255, 0, 0}, 1, "difference in a form, on the paper");
}

TEST_F(TransparencyTest, TransparencyGroupsAreCompositedAsAWhole) {
  // Two overlapping squares at ca 0.5 inside a group drawn at ca 0.5: the
  // overlap is as light as the rest, unlike the same squares without the
  // group.
  const std::string group = StreamObject(
      "/Type /XObject /Subtype /Form /BBox [0 0 20 20] /Group << /S /Transparency /I true >>",
      "0 0 1 rg 0 0 12 20 re f 8 0 12 20 re f");
  const std::string resources = "<< /ExtGState << /H << /ca 0.5 >> >> /XObject << /G 5 0 R >> >>";
  Render("/H gs /G Do", resources, {group});
  ExpectNear(At(4, 10), {127, 127, 255}, 2, "one square");
  ExpectNear(At(10, 10), {127, 127, 255}, 2, "overlap");
  // A group that is not isolated sees the page below: multiply inside it
  // darkens the yellow backdrop to green.
  const std::string multiply = StreamObject(
      "/Type /XObject /Subtype /Form /BBox [0 0 20 20] /Group << /S /Transparency /K true >> "
      "/Resources << /ExtGState << /M << /BM /Multiply >> >> >>",
      "/M gs 0 1 1 rg 5 5 10 10 re f");
  Render("1 1 0 rg 0 0 20 20 re f /G Do", "<< /XObject << /G 5 0 R >> >>", {multiply});
  ExpectNear(At(10, 10), {0, 255, 0}, 2, "multiplied in a group");
  ExpectNear(At(1, 1), {255, 255, 0}, 1, "backdrop");
  // A soft mask current at Do masks the group as one.
  const std::string masked = StreamObject(
      "/Type /XObject /Subtype /Form /BBox [0 0 20 20] /Group << /S /Transparency >>", "1 0 0 rg 0 0 20 20 re f");
  Render("/M gs /G Do", "<< /XObject << /G 5 0 R >> /ExtGState << /M << /SMask << /S /Alpha /G 6 0 R >> >> >> >>",
         {masked, MaskGroup("0")});
  ExpectNear(At(5, 10), {255, 0, 0}, 2, "masked group, left");
  EXPECT_EQ(At(15, 10), kWhite8);
}

}  // namespace
}  // namespace quarvel::render
