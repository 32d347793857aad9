// Separation, DeviceN, Indexed and Lab spaces, and describing spaces.
#include <gtest/gtest.h>

#include <string>

#include "colour_fixture.h"
#include "render/colour_devicen.h"
#include "render/colour_indexed.h"
#include "render/colour_lab.h"
#include "render/colour_separation.h"
#include "render/colour_space.h"

namespace quarvel::render {
namespace {

using namespace quarvel::pdf;

// Loads colour spaces from PDF array text and compares what they paint with known bytes.
// Separation and DeviceN run a tint function and convert its outputs in an alternate space, while
// Indexed looks bytes up in a table and Lab converts its values directly; the manager supplies the
// conversions. The fixture defines ICC streams under the numbers 20 to 25 for the arrays to refer
// to, so a change to one of them can affect several tests. DescribeColorSpace is checked on its
// own for the families and component counts it reports.
constexpr const char* kBlackTint = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] >>";
// White at tint 0, red at tint 1. The failure cases use tint 0, where a working function would
// paint white, so black there cannot be an ordinary result.
constexpr const char* kRedTint = "<< /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [1 0 0] >>";
// L runs from 100 down to 50, far outside 0-1, so a Lab alternate must not limit outputs the way
// RGB and grey do.
constexpr const char* kLabTint = "<< /FunctionType 2 /Domain [0 1] /C0 [100 0 0] /C1 [50 0 0] >>";

class ColourSpaceTest : public ColourFixture {
 protected:
  ColourSpaceTest() {
    // The streams are empty; they differ just in N and Alternate. 20 and 24 have N alone, 21 and
    // 22 add an Alternate with three components, 23 has an N that matches no device space, and 25
    // leaves N out.
    Define(20, Stream("<< /N 4 >>", ""));
    Define(21, Stream("<< /N 3 /Alternate /DeviceRGB >>", ""));
    Define(22, Stream("<< /N 3 /Alternate [/Lab << >>] >>", ""));
    Define(23, Stream("<< /N 2 >>", ""));
    Define(24, Stream("<< /N 1 >>", ""));
    Define(25, Stream("<< /Alternate /DeviceCMYK >>", ""));
  }

  Rgb8 Separation(std::string_view alternate, std::string_view function, double tint) {
    TPDFSeparationColorSpace space(&Manager, Access);
    // EXPECT_TRUE is needed here because the ASSERT macros cannot be used in a function that
    // returns a value. Loading succeeds even when the function is absent or unusable; the failure
    // shows as black when a colour is asked for.
    EXPECT_TRUE(space.LoadFromArray(Array("[/Separation /Spot " + std::string(alternate) + " " + std::string(function) + "]")));
    const TColorRef color = space.GetColor(tint);
    // The space remembers the colour it computed last, and both ways of reading it must agree.
    EXPECT_EQ(color, space.GetResultColor());
    return Bytes(color);
  }

  TPDFSimpleColorManager Manager;
};

TEST_F(ColourSpaceTest, SeparationComposesInItsAlternate) {
  // Tint 0.25 on the grey function gives 0.75, and 0.75 * 255 = 191.25 becomes 191. Tint 0.5 on
  // the red one gives (1, 0.5, 0.5), so (255, 128, 128). The number of outputs has to suit the
  // alternate: three outputs on CMYK or grey give black, but ICC stream 23 names no usable space,
  // so the three outputs themselves are taken as RGB.
  const struct {
    const char* alternate;
    const char* function;
    double tint;
    Rgb8 expected;
  } cases[] = {
      {"/DeviceCMYK", kBlackTint, 1, {35, 31, 32}},
      {"/DeviceCMYK", kBlackTint, 0, {255, 255, 255}},
      {"/DeviceRGB", kRedTint, 0.5, {255, 128, 128}},
      {"[/CalRGB << >>]", kRedTint, 1, {255, 0, 0}},
      {"/DeviceGray", "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] >>", 0.25, {191, 191, 191}},
      {"[/CalGray << /WhitePoint [0.9505 1 1.089] >>]", "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] >>", 0.25,
       {191, 191, 191}},
      {"[/ICCBased 24 0 R]", "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] >>", 0.25, {191, 191, 191}},
      {"[/Lab << /WhitePoint [0.9642 1 0.8249] >>]", kLabTint, 1, {119, 119, 119}},
      {"[/ICCBased 20 0 R]", kBlackTint, 1, {35, 31, 32}},          // by N
      {"[/ICCBased 21 0 R]", kRedTint, 1, {255, 0, 0}},             // by Alternate
      {"[/ICCBased 22 0 R]", kLabTint, 1, {119, 119, 119}},         // a Lab Alternate
      {"[/ICCBased 23 0 R]", kRedTint, 1, {255, 0, 0}},             // no device space: RGB outputs
      // Function outputs are limited to 0-1 per component.
      {"/DeviceRGB", "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [2 -1 0.5] >>", 1, {255, 0, 128}},
      {"/DeviceGray", "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [-3] >>", 1, {0, 0, 0}},
      // Whatever does not fit gives black.
      {"/DeviceCMYK", kRedTint, 0, {0, 0, 0}},
      {"/DeviceGray", kRedTint, 0, {0, 0, 0}},
      {"/DeviceRGB", "<< /FunctionType 2 /Domain [0 1 0 1] /C0 [1 1 1] >>", 0, {0, 0, 0}},
      {"/DeviceRGB", "<< /FunctionType 8 >>", 0, {0, 0, 0}},
      {"/DeviceRGB", "", 0, {0, 0, 0}},
      {"/Unheard", kRedTint, 0, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Separation(c.alternate, c.function, c.tint), c.expected) << c.alternate << " " << c.function;
  }
}

TEST_F(ColourSpaceTest, SeparationReadsItsParts) {
  // The program puts three zeros on top of the tint t and rolls t from the bottom to the top: t 0
  // 0 0 becomes 0 0 0 t, which is black ink alone.
  Define(30, Stream("<< /FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1 0 1] >>", "{0 0 0 4 -1 roll}"));
  TPDFSeparationColorSpace space(&Manager, Access);
  // In a PDF name #20 stands for a space, so the name has to come back decoded. The optional
  // second argument is what GetResName returns.
  ASSERT_TRUE(space.LoadFromArray(Array("[/Separation /Spot#20Black /DeviceCMYK 30 0 R]"), "CS0"));
  EXPECT_EQ(space.GetSeparationName(), "Spot Black");
  EXPECT_EQ(space.GetAlternate(), "DeviceCMYK");
  EXPECT_EQ(space.GetResName(), "CS0");
  EXPECT_EQ(Bytes(space.GetColor(1)), (Rgb8{35, 31, 32}));
  // A null array is refused even by a space that has loaded before.
  EXPECT_FALSE(space.LoadFromArray(nullptr));
}

TEST_F(ColourSpaceTest, DeviceNComposesWithoutAGreyCase) {
  // Two colorants, cyan and black, onto CMYK.
  const char* cyanBlack =
      "[/DeviceN [/Cyan /Black] /DeviceCMYK << /FunctionType 2 /Domain [0 1] >>]";
  // With inputs c and k, exch gives k c, the zeros make it k c 0 0, and the roll brings k to the
  // top: c 0 0 k, in the order cyan, magenta, yellow, black.
  Define(31, Stream("<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1] >>", "{exch 0 0 4 -1 roll}"));
  TPDFDeviceNColorSpace space(&Manager, Access);
  ASSERT_TRUE(space.LoadFromArray(Array("[/DeviceN [/Cyan /Black] /DeviceCMYK 31 0 R]")));
  EXPECT_EQ(space.GetComponentCount(), 2);
  EXPECT_EQ(space.GetColorNames(), "[Cyan,Black]");
  const double black[] = {0, 1}, cyan[] = {1, 0}, one[] = {1};
  EXPECT_EQ(Bytes(space.GetColor(black)), (Rgb8{35, 31, 32}));
  EXPECT_EQ(Bytes(space.GetColor(cyan)), (Rgb8{0, 173, 239}));
  EXPECT_EQ(space.GetColor(one), kColorBlack);  // another number of values

  TPDFDeviceNColorSpace wrongFunction(&Manager, Access);
  // This function takes one input while the space has two colorants. The array still loads, and
  // the mismatch turns up as black in GetColor.
  ASSERT_TRUE(wrongFunction.LoadFromArray(Array(cyanBlack)));
  EXPECT_EQ(wrongFunction.GetColor(black), kColorBlack);

  TPDFDeviceNColorSpace grey(&Manager, Access);
  // A single colorant on grey gives the same result as a Separation: 1 - 0.25 = 0.75, so 191.
  ASSERT_TRUE(grey.LoadFromArray(Array("[/DeviceN [/Black] /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] >>]")));
  const double quarter[] = {0.25};
  EXPECT_EQ(Bytes(grey.GetColor(quarter)), (Rgb8{191, 191, 191}));

  TPDFDeviceNColorSpace rgb(&Manager, Access);
  ASSERT_TRUE(rgb.LoadFromArray(Array("[/DeviceN [/Spot] [/ICCBased 21 0 R] " + std::string(kRedTint) + "]")));
  const double half[] = {0.5};
  EXPECT_EQ(Bytes(rgb.GetColor(half)), (Rgb8{255, 128, 128}));
}

TEST_F(ColourSpaceTest, DeviceNCachesSingleValuesToThreeDecimals) {
  // The fractional part of 1000 x as grey: values that share three decimals
  // share the cached colour.
  Define(32, Stream("<< /FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1] >>", "{1000 mul dup floor sub dup dup}"));
  TPDFDeviceNColorSpace space(&Manager, Access);
  ASSERT_TRUE(space.LoadFromArray(Array("[/DeviceN [/Spot] /DeviceRGB 32 0 R]")));
  // The first two share the key 0.123; the third falls under 0.126 and its fraction 0.4 gives 102.
  const double first[] = {0.1232}, sameKey[] = {0.1234}, otherKey[] = {0.1264};
  // This has to be asked before sameKey, because the value that arrives first decides the colour
  // stored for the key.
  const TColorRef firstColor = space.GetColor(first);
  EXPECT_EQ(Bytes(firstColor).R, 51);
  EXPECT_EQ(space.GetColor(sameKey), firstColor);
  EXPECT_EQ(Bytes(space.GetColor(otherKey)).R, 102);
  // Steps of 0.0004 touch about a thousand keys, with two or three values for each. After all that
  // traffic 0.1232 must still give its first colour.
  for (int i = 0; i < 2500; ++i) {
    const double value[] = {i / 2500.0};
    space.GetColor(value);
  }
  EXPECT_EQ(space.GetColor(first), firstColor);
}

TEST_F(ColourSpaceTest, IndexedLooksUpWithinItsTable) {
  Define(33, Stream("<< >>", std::string("\x10\x20\x30", 3)));
  // The index is cut to its low byte first and then limited to hival: 257 becomes 1, and -1
  // becomes 255 and then 2. An entry starts at index times the number of base components, so entry
  // 1 of a CMYK table begins at byte 4. A negative hival paints black even though the table starts
  // with red, and a number in place of the table counts as no bytes.
  const struct {
    const char* array;
    int32_t index;
    Rgb8 expected;
  } cases[] = {
      {"[/Indexed /DeviceRGB 2 <FF0000 00FF00 0000FF>]", 0, {255, 0, 0}},
      {"[/Indexed /DeviceRGB 2 <FF0000 00FF00 0000FF>]", 2, {0, 0, 255}},
      {"[/Indexed /DeviceRGB 2 <FF0000 00FF00 0000FF>]", 7, {0, 0, 255}},    // limited to hival
      {"[/Indexed /DeviceRGB 2 <FF0000 00FF00 0000FF>]", 257, {0, 255, 0}},  // the low byte
      {"[/Indexed /DeviceRGB 2 <FF0000 00FF00 0000FF>]", -1, {0, 0, 255}},
      {"[/Indexed [/CalRGB << >>] 0 33 0 R]", 0, {16, 32, 48}},
      {"[/Indexed /DeviceCMYK 1 <00000000 000000FF>]", 1, {35, 31, 32}},
      {"[/Indexed /DeviceCMYK 1 <00000000 000000FF>]", 0, {255, 255, 255}},
      // A short table reads missing bytes as 0.
      {"[/Indexed /DeviceRGB 3 <FF0000 00FF>]", 1, {0, 255, 0}},
      {"[/Indexed /DeviceRGB 255 <FF0000>]", 200, {0, 0, 0}},
      {"[/Indexed /DeviceRGB -5 <FF0000>]", 0, {0, 0, 0}},
      {"[/Indexed /DeviceRGB 1 5]", 1, {0, 0, 0}},
      // Grey bases take one byte an entry; ICC bases paint in the family
      // their Alternate or N names.
      {"[/Indexed /DeviceGray 1 <40FF>]", 0, {64, 64, 64}},
      {"[/Indexed [/CalGray << >>] 1 <40FF>]", 1, {255, 255, 255}},
      {"[/Indexed [/ICCBased 24 0 R] 1 <40FF>]", 0, {64, 64, 64}},
      {"[/Indexed [/ICCBased 21 0 R] 1 <000000 FF8000>]", 1, {255, 128, 0}},
      {"[/Indexed [/ICCBased 20 0 R] 0 <000000FF>]", 0, {35, 31, 32}},
      // Other bases paint white.
      {"[/Indexed [/Lab << >>] 0 <000000>]", 0, {255, 255, 255}},
  };
  for (const auto& c : cases) {
    // The manager is passed to GetColor on each call here, whereas Separation and DeviceN receive
    // it when they are constructed.
    TPDFIndexedColorSpace space(Access);
    ASSERT_TRUE(space.LoadFromArray(Array(c.array))) << c.array;
    EXPECT_EQ(Bytes(space.GetColor(c.index, Manager)), c.expected) << c.array << " index " << c.index;
  }
  TPDFIndexedColorSpace incomplete(Access);
  // Without the lookup entry the array is refused, unlike a lookup of the wrong type, which loads.
  EXPECT_FALSE(incomplete.LoadFromArray(Array("[/Indexed /DeviceRGB 2]")));
}

TEST_F(ColourSpaceTest, LabSpaceUsesDefaultWhitePointAndItsRange) {
  TPDFLabColorSpace plain(Access), d50(Access), wide(Access);
  ASSERT_TRUE(plain.LoadFromArray(Array("[/Lab << >>]")));
  ASSERT_TRUE(d50.LoadFromArray(Array("[/Lab << /WhitePoint [0.9642 1 0.8249] >>]")));
  ASSERT_TRUE(wide.LoadFromArray(Array("[/Lab << /Range [-128 127 -128 127] >>]")));
  EXPECT_DOUBLE_EQ(d50.GetWhitePoint().Z, 0.8249);

  // The manager starts with another white point on purpose: whichever space paints first has to
  // replace it. The white point in the array can be read back, but it does not change the painted
  // colour, so d50 and plain must agree.
  Manager.SetWhitePoint(0.9642, 1, 0.8249);
  const TPDFLabColor colours[] = {{100, 0, 0}, {50, 0, 0}, {60, -50, 40}, {30, 90, -90}};
  for (const TPDFLabColor& lab : colours) {
    EXPECT_EQ(d50.GetColor(lab, Manager), plain.GetColor(lab, Manager));
  }
  // Painting leaves the manager on its default white point, so a value set before GetColor is
  // lost.
  EXPECT_DOUBLE_EQ(Manager.GetWhitePoint().Z, 1.089);
  EXPECT_EQ(Bytes(plain.GetColor({50, 0, 0}, Manager)), (Rgb8{119, 119, 119}));
  // Default range -100..100: a* of 127 paints as 100; the wide range keeps it.
  EXPECT_EQ(plain.GetColor({50, 127, 0}, Manager), plain.GetColor({50, 100, 0}, Manager));
  EXPECT_EQ(Bytes(wide.GetColor({50, 127, 0}, Manager)), (Rgb8{244, 0, 120}));

  TPDFLabColorSpace scaled(Access);
  ASSERT_TRUE(scaled.LoadFromArray(Array("[/Lab << /Range [-50 50 0 100] >>]")));
  // The value is mapped from 0 up to the given maximum onto the range: 0 gives -50 and 255 gives
  // 50 for a*. For b*, 127.5 is half of 255 and so lands at 50, the middle of 0 to 100.
  EXPECT_DOUBLE_EQ(scaled.ScaleA(0, 255), -50);
  EXPECT_DOUBLE_EQ(scaled.ScaleA(255, 255), 50);
  EXPECT_DOUBLE_EQ(scaled.ScaleB(127.5, 255), 50);
  // A maximum of 0 must not lead to a division; the result is 0, which is also the low end of this
  // range.
  EXPECT_DOUBLE_EQ(scaled.ScaleB(9, 0), 0);

  TPDFLabColorSpace broken(Access);
  // The dictionary is required, though it may be empty as in the first space above.
  EXPECT_FALSE(broken.LoadFromArray(Array("[/Lab]")));
  EXPECT_FALSE(broken.LoadFromArray(Array("[/Lab 5]")));
}

TEST_F(ColourSpaceTest, DescribesEverySpace) {
  // The base of this Indexed space is the space itself, so following bases would never end without
  // a limit.
  Define(11, Parse("[/Indexed 11 0 R 1 <0000>]"));
  // The same loop through Alternate. Once the limit stops the search, N still decides, so three
  // components end up as RGB.
  Define(12, Stream("<< /N 3 /Alternate 12 0 R >>", ""));
  // The device column tells which family the values are painted in: for ICC spaces that comes from
  // Alternate or N, and special spaces repeat their own family. The base column is set for Indexed
  // and for Pattern with an underlying space, and an ICC base appears there as its device family,
  // so stream 20 shows as CMYK. A Pattern has no components of its own and reports those of the
  // underlying space.
  const struct {
    const char* space;
    TPDFColorFamily family;
    int components;
    TPDFColorFamily device;
    TPDFColorFamily base;
  } cases[] = {
      {"/DeviceGray", cfDeviceGray, 1, cfDeviceGray, cfUnknown},
      {"/RGB", cfDeviceRGB, 3, cfDeviceRGB, cfUnknown},
      {"[/DeviceCMYK]", cfDeviceCMYK, 4, cfDeviceCMYK, cfUnknown},
      {"[/CalGray << >>]", cfCalGray, 1, cfDeviceGray, cfUnknown},
      {"[/CalRGB << >>]", cfCalRGB, 3, cfDeviceRGB, cfUnknown},
      {"[/Lab << >>]", cfLab, 3, cfLab, cfUnknown},
      {"[/ICCBased 20 0 R]", cfICCBased, 4, cfDeviceCMYK, cfUnknown},
      {"[/ICCBased 21 0 R]", cfICCBased, 3, cfDeviceRGB, cfUnknown},
      {"[/ICCBased 22 0 R]", cfICCBased, 3, cfLab, cfUnknown},
      {"[/ICCBased 24 0 R]", cfICCBased, 1, cfDeviceGray, cfUnknown},
      {"[/ICCBased 25 0 R]", cfICCBased, 4, cfDeviceCMYK, cfUnknown},
      {"[/ICCBased 23 0 R]", cfUnknown, 0, cfUnknown, cfUnknown},  // N 2, nothing to paint in
      {"[/ICCBased 5]", cfUnknown, 0, cfUnknown, cfUnknown},
      {"[/Indexed [/ICCBased 20 0 R] 1 <00>]", cfIndexed, 1, cfIndexed, cfDeviceCMYK},
      {"[/I /DeviceRGB 1 <00>]", cfIndexed, 1, cfIndexed, cfDeviceRGB},
      {"[/Separation /Spot /DeviceCMYK << >>]", cfSeparation, 1, cfSeparation, cfUnknown},
      {"[/DeviceN [/A /B /C] /DeviceRGB << >>]", cfDeviceN, 3, cfDeviceN, cfUnknown},
      {"/Pattern", cfPattern, 0, cfPattern, cfUnknown},
      {"[/Pattern /DeviceRGB]", cfPattern, 3, cfPattern, cfDeviceRGB},
      {"/Unheard", cfUnknown, 0, cfUnknown, cfUnknown},
      {"7", cfUnknown, 0, cfUnknown, cfUnknown},
      // Spaces that contain themselves end at the nesting limit.
      {"11 0 R", cfIndexed, 1, cfIndexed, cfIndexed},
      {"[/ICCBased 12 0 R]", cfICCBased, 3, cfDeviceRGB, cfUnknown},
  };
  for (const auto& c : cases) {
    const TPDFColorSpaceInfo info = DescribeColorSpace(Parse(c.space), Access);
    EXPECT_EQ(info.Family, c.family) << c.space;
    EXPECT_EQ(info.Components, c.components) << c.space;
    EXPECT_EQ(info.DeviceFamily, c.device) << c.space;
    EXPECT_EQ(info.BaseFamily, c.base) << c.space;
  }
  const TPDFColorSpaceInfo icc = DescribeColorSpace(Parse("[/ICCBased 21 0 R]"), Access);
  // The very stream object from the table is expected, not a copy of it.
  EXPECT_EQ(icc.Profile, Objects[21]);
  EXPECT_EQ(ColorFamilyName(cfDeviceN), "DeviceN");
  EXPECT_EQ(ColorFamilyName(cfDeviceGray), "DeviceGray");
}

TEST_F(ColourSpaceTest, DeviceColoursToReferences) {
  // The manager is used with its defaults, so full black ink gives the dark grey (35, 31, 32) and
  // not zero.
  const double half[] = {0.5}, red[] = {1, 0, 0}, black[] = {0, 0, 0, 1};
  EXPECT_EQ(Bytes(DeviceColorToRef(cfDeviceGray, half, Manager)), (Rgb8{128, 128, 128}));
  EXPECT_EQ(Bytes(DeviceColorToRef(cfDeviceRGB, red, Manager)), (Rgb8{255, 0, 0}));
  EXPECT_EQ(Bytes(DeviceColorToRef(cfDeviceCMYK, black, Manager)), (Rgb8{35, 31, 32}));
  EXPECT_EQ(Bytes(DeviceColorToRef(cfDeviceRGB, half, Manager)), (Rgb8{128, 0, 0}));  // missing ones are 0
  // Lab is not a device family, so its values are not converted and black comes back.
  EXPECT_EQ(DeviceColorToRef(cfLab, red, Manager), kColorBlack);
}

}  // namespace
}  // namespace quarvel::render
