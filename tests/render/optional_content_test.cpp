// Optional content: marked content tagged /OC, membership dictionaries and
// XObjects with /OC, against the view list.
#include <gtest/gtest.h>

#include "render_fixture.h"

namespace quarvel::render {
namespace {

// Each case draws one small page and looks at a single pixel, so a case passes or fails on whether
// its black paint reached the page centre.
class OptionalContentTest : public RenderFixture {
 protected:
  // Keyed by object number and generation: object 5 is off and object 6 is on. Object 7 is left
  // out on purpose, to stand for a group the list doesn't know.
  OptionalContentTest() { Groups = {{5, 0, false}, {6, 0, true}}; }

  // Whether the black fill inside the content's marks shows.
  bool Shows(const std::string& marked) {
    // Objects are numbered from 5 in this order, so the last form is 15. Inserting an entry
    // anywhere but at the end shifts the references here and in the resources below.
    const std::vector<std::string> extra = {
        "<< /Type /OCG /Name (Hidden) >>",
        "<< /Type /OCG /Name (Shown) >>",
        "<< /Type /OCG /Name (Unlisted) >>",
        "<< /Type /OCMD /OCGs [5 0 R 6 0 R] /P /AnyOff >>",
        "<< /Type /OCMD /OCGs [5 0 R 6 0 R] /P /AllOn >>",
        "<< /Type /OCMD /OCGs [5 0 R 6 0 R] >>",
        "<< /Type /OCMD /OCGs 5 0 R /P /AllOff >>",
        "<< /Type /OCMD /OCGs [] /P /AllOn >>",
        StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 20 20] /OC 5 0 R", "0 g 0 0 20 20 re f"),
        StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 20 20] /OC 6 0 R", "0 g 0 0 20 20 re f"),
        StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 20 20] /OC 9 0 R", "0 g 0 0 20 20 re f"),
    };
    // AnyOn names object 10, which has no /P, so it tests the default policy. The shading runs
    // from black to black and extends both ways, so sh alone blackens the centre.
    const std::string resources =
        "<< /Properties << /H 5 0 R /S 6 0 R /U 7 0 R /AnyOff 8 0 R /AllOn 9 0 R /AnyOn 10 0 R /AllOff 11 0 R "
        "/Empty 12 0 R /Direct << /Type /OCG >> >> /XObject << /HiddenForm 13 0 R /ShownForm 14 0 R "
        "/MemberForm 15 0 R >> /Shading << /Sh << /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 20 0] "
        "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0] >> /Extend [true true] >> >> >>";
    std::string content = marked;
    const size_t at = content.find('#');
    // Only the first # becomes the fill; content without one, such as a Do or sh, must paint the
    // centre itself.
    if (at != std::string::npos) content.replace(at, 1, "0 g 0 0 20 20 re f");
    Render(content, resources, extra);
    EXPECT_EQ(Error, "") << marked;
    return At(10, 10) == kBlack8;
  }
};

TEST_F(OptionalContentTest, MarkedContentFollowsTheViewList) {
  // The membership results follow from 5 off and 6 on: AnyOff holds through 5, AllOn fails through
  // 5, and AllOff lists only 5, so it holds.
  const struct {
    const char* content;
    bool shows;
  } cases[] = {
      {"/OC /H BDC # EMC", false},
      {"/OC /S BDC # EMC", true},
      {"/OC /U BDC # EMC", true},  // not in the list
      {"/OC /H BDC EMC #", true},
      {"/OC /H BDC /OC /S BDC # EMC EMC", false},  // hidden stays hidden inside
      {"/OC /H BDC /OC /S BDC EMC # EMC", false},
      {"/OC /AnyOff BDC # EMC", true},
      {"/OC /AllOn BDC # EMC", false},
      {"/OC /AnyOn BDC # EMC", true},
      {"/OC /AllOff BDC # EMC", true},
      {"/OC /Empty BDC # EMC", true},
      {"/OC /Direct BDC # EMC", true},  // not a reference
      {"/OC <</Type /OCG>> BDC # EMC", true},
      {"/Span /H BDC # EMC", true},  // another tag
      {"/H BMC # EMC", true},
      {"EMC EMC #", true},
      {"/OC /H BDC /X BMC EMC # EMC", false},
      {"/HiddenForm Do", false},
      {"/ShownForm Do", true},
      {"/MemberForm Do", false},
      {"/OC /S BDC /HiddenForm Do EMC", false},
      {"/OC /H BDC /ShownForm Do EMC", false},
      {"/OC /H BDC /Sh sh EMC", false},
      {"/OC /S BDC /Sh sh EMC", true},
  };
  for (const auto& c : cases) EXPECT_EQ(Shows(c.content), c.shows) << c.content;
}

TEST_F(OptionalContentTest, EverythingShowsWithoutAViewList) {
  Groups.clear();
  EXPECT_TRUE(Shows("/OC /H BDC # EMC"));
  EXPECT_TRUE(Shows("/HiddenForm Do"));
}

TEST_F(OptionalContentTest, HiddenPathsStillClip) {
  // The clip set while hidden covers 0 to 5 and the later fill starts at 5, so nothing is painted.
  // Were the hidden W dropped, the centre would turn black.
  EXPECT_FALSE(Shows("/OC /H BDC 0 0 5 5 re W n EMC 0 g 5 5 15 15 re f"));
}

}  // namespace
}  // namespace quarvel::render
