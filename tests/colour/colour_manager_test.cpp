// The colour manager's conversions to colour references.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "colour_fixture.h"
#include "render/colour_manager.h"

namespace quarvel::render {
namespace {

// Checks colour conversions by the final bytes of a colour reference. CMYK and Lab values first
// become RGB fractions, which RGB2Color then limits, scales and rounds, so a table row covers both
// steps. The gamma switch, the Lab range and the white point are state of the manager, so the
// order of calls within a test matters.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ColorManager, RGBToColorLimitsAndRounds) {
  const TPDFSimpleColorManager manager;
  const struct {
    TPDFRGBColor rgb;
    Rgb8 expected;
  } cases[] = {
      {{1, 0, 0}, {255, 0, 0}},
      {{0, 0, 1}, {0, 0, 255}},
      {{0.5, 0.2, 0.8}, {128, 51, 204}},  // 127.5 rounds to the even 128
      {{-0.5, 1.7, kNaN}, {0, 255, 255}},  // not a number counts as 1
  };
  for (const auto& c : cases) EXPECT_EQ(Bytes(manager.RGB2Color(c.rgb)), c.expected);
  EXPECT_EQ(manager.RGB2Color({1, 0, 0}), 0x0000FFu);  // red in the low byte
}

TEST(ColorManager, CMYKWithAndWithoutGammaModel) {
  TPDFSimpleColorManager manager;
  // Without the gamma model the ink fractions multiply: cyan 0.5 with black 0.5 leaves red at 0.5
  // * 0.5 = 0.25, which is 63.75 and rounds to 64. Adding the inks would leave no red at all. With
  // the model, full black stays a dark grey.
  const struct {
    bool fixedGamma;
    TPDFCMYKColor cmyk;
    Rgb8 expected;
  } cases[] = {
      {true, {0, 0, 0, 1}, {35, 31, 32}},
      {true, {1, 0, 0, 0}, {0, 173, 239}},
      {true, {0, 0, 0, 0}, {255, 255, 255}},
      {true, {0, 1, 1, 0}, {237, 28, 0}},
      {false, {0, 0, 0, 1}, {0, 0, 0}},
      {false, {0.5, 0, 0.25, 0.5}, {64, 128, 96}},
  };
  for (const auto& c : cases) {
    manager.FFixedGamma = c.fixedGamma;
    EXPECT_EQ(Bytes(manager.RGB2Color(manager.CMYK2RGB(c.cmyk))), c.expected)
        << c.cmyk.Cyan << " " << c.cmyk.Magenta << " " << c.cmyk.Yellow << " " << c.cmyk.Black;
  }
  // The table ends with the switch off, so it has to be set again.
  manager.FFixedGamma = true;
  const TPDFRGBColor black = manager.CMYK2RGB({0, 0, 0, 1});
  // These fractions are behind the bytes above: 0.1373 * 255 is just over 35.
  EXPECT_NEAR(black.Red, 0.1373, 1e-9);
  EXPECT_NEAR(black.Green, 0.1216, 1e-9);
  EXPECT_NEAR(black.Blue, 0.1255, 1e-9);
}

TEST(ColorManager, LabToRGB) {
  TPDFSimpleColorManager manager;
  const struct {
    TPDFLabColor lab;
    Rgb8 expected;
  } cases[] = {
      {{100, 0, 0}, {255, 255, 255}},
      {{50, 0, 0}, {119, 119, 119}},
      {{0, 0, 0}, {0, 0, 0}},
      {{150, 0, 0}, {255, 255, 255}},  // L above 100 counts as 100
      {{kNaN, 0, 0}, {0, 0, 0}},       // L not a number counts as 0
      {{60, -50, 40}, {104, 165, 76}},
      {{50, 127, 0}, {244, 0, 120}},
  };
  for (const auto& c : cases) EXPECT_EQ(Bytes(manager.RGB2Color(manager.Lab2RGB(c.lab))), c.expected) << c.lab.L;

  // a and b are limited to the manager's Lab range.
  manager.SetLabRange(-100, 100, -100, 100);
  // The table row with a = 127 ran before this range was set, and its value was kept. Now 127 and
  // 100 have to paint alike.
  EXPECT_EQ(manager.RGB2Color(manager.Lab2RGB({50, 127, 0})), manager.RGB2Color(manager.Lab2RGB({50, 100, 0})));
}

TEST(ColorManager, WhitePointIsCheckedAndRestored) {
  TPDFSimpleColorManager manager;
  EXPECT_TRUE(manager.SetWhitePoint(0.9642, 1, 0.8249));
  EXPECT_DOUBLE_EQ(manager.GetWhitePoint().Z, 0.8249);
  // Y has to be 1. A refused white point does not leave the previous one in place: X and Z return
  // to the defaults 0.9505 and 1.089.
  EXPECT_FALSE(manager.SetWhitePoint(0.9642, 0.9, 0.8249));
  EXPECT_DOUBLE_EQ(manager.GetWhitePoint().X, 0.9505);
  EXPECT_DOUBLE_EQ(manager.GetWhitePoint().Z, 1.089);
  EXPECT_FALSE(manager.SetWhitePoint(kNaN, 1, 1));
}

}  // namespace
}  // namespace quarvel::render
