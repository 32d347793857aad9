// The renderer's annotation passes as pixels: which annotations are drawn
// and when, how appearances are placed and clipped, the drawings of links
// and stamps without an appearance, and hostile annotation data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/annotation_render_service.h"
#include "render/annotation_stamps.h"
#include "tests/render/render_fixture.h"

namespace quarvel::render {
namespace {

constexpr Rgb8 kRed8{255, 0, 0};
constexpr Rgb8 kGreen8{0, 255, 0};
constexpr Rgb8 kBlue8{0, 0, 255};
constexpr Rgb8 kYellow8{255, 255, 0};

std::string Annot(const std::string& entries) { return "<< /Type /Annot " + entries + " >>"; }

std::string Appearance(const std::string& dict, const std::string& content) {
  return StreamObject("/Type /XObject /Subtype /Form " + dict, content);
}

// An appearance that fills its whole box [0 0 w h] with an RGB colour.
std::string Filled(const std::string& rgb, int w, int h) {
  const std::string size = std::to_string(w) + " " + std::to_string(h);
  return Appearance("/BBox [0 0 " + size + "]", rgb + " rg 0 0 " + size + " re f");
}

class AnnotationTest : public RenderFixture {
 protected:
  // Renders content on a page whose Annots entry is annots; extra objects
  // are numbered from 5.
  void RenderAnnots(const std::string& content, const std::string& annots, const std::vector<std::string>& extra,
                    const std::string& resources = "<< >>") {
    // The fixture writes the resources text into the page dictionary, so
    // the Annots entry rides along after it.
    Render(content, resources + " /Annots " + annots, extra);
  }

  bool Ink(int x, int y) const { return At(x, y) != kWhite8; }
  int InkIn(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) n += Ink(x, y) ? 1 : 0;
    }
    return n;
  }
  std::vector<Rgb8> Pixels() const {
    std::vector<Rgb8> out;
    for (int y = 0; y < Bitmap->height(); ++y) {
      for (int x = 0; x < Bitmap->width(); ++x) out.push_back(At(x, y));
    }
    return out;
  }
};

// A highlight is drawn before the content, so the content covers it; any
// other annotation after it, over the content. The order in Annots does
// not matter.
TEST_F(AnnotationTest, HighlightsGoUnderTheContentAndOthersOverIt) {
  RenderAnnots("0 g 0 0 10 20 re f", "[5 0 R 6 0 R]",
               {Annot("/Subtype /Square /Rect [0 10 20 20] /AP << /N 7 0 R >>"),
                Annot("/Subtype /Highlight /Rect [0 0 20 10] /AP << /N 8 0 R >>"), Filled("1 0 0", 20, 10),
                Filled("1 1 0", 20, 10)});
  EXPECT_EQ(Error, "");
  EXPECT_EQ(At(5, 5), kBlack8);
  EXPECT_EQ(At(15, 5), kYellow8);
  EXPECT_EQ(At(5, 15), kRed8);
  EXPECT_EQ(At(15, 15), kRed8);
}

TEST_F(AnnotationTest, HiddenAndNoViewFlagsKeepAnAnnotationOff) {
  const struct {
    std::string entries;
    bool drawn;
  } cases[] = {
      {"/Subtype /Square /F 2", false},
      {"/Subtype /Square /F 32", false},
      {"/Subtype /Square /F 38", false},
      {"/Subtype /Square /F 1.8", false},  // rounds to 2
      {"/Subtype /Widget /FT /Tx /F 2", false},
      {"/Subtype /Widget /FT /Tx /F 32", false},
      {"/Subtype /Square /F 4", true},
      {"/Subtype /Square /F 1", true},
      {"/Subtype /Square /F /Hidden", true},  // not a number: no flags
      {"/Subtype /Widget /FT /Tx", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries);
    RenderAnnots("", "[5 0 R]", {Annot(c.entries + " /Rect [0 0 20 20] /AP << /N 6 0 R >>"), Filled("0 0 1", 20, 20)});
    EXPECT_EQ(At(10, 10), c.drawn ? kBlue8 : kWhite8);
  }
}

// N as a dictionary of states takes the stream AS names; N as a stream
// is the appearance whatever AS says.
TEST_F(AnnotationTest, AppearanceStateChoosesTheStream) {
  const struct {
    std::string entries;
    Rgb8 color;
  } cases[] = {
      {"/AP << /N << /On 6 0 R /Off 7 0 R >> >> /AS /Off", kBlue8},
      {"/AP << /N << /On 6 0 R /Off 7 0 R >> >> /AS /On", kRed8},
      {"/AP << /N << /On 6 0 R /Off 7 0 R >> >>", kWhite8},
      {"/AP << /N << /On 6 0 R /Off 7 0 R >> >> /AS /Gone", kWhite8},
      {"/AP << /N << /On 6 0 R /Off 7 0 R >> >> /AS (On)", kWhite8},
      {"/AP << /N 6 0 R >> /AS /Off", kRed8},
      {"/AP << /D 6 0 R >>", kWhite8},  // no normal appearance
      {"/AP 6 0 R", kWhite8},           // AP must be a dictionary
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries);
    RenderAnnots("", "[5 0 R]",
                 {Annot("/Subtype /Widget /FT /Btn /Rect [0 0 20 20] " + c.entries), Filled("1 0 0", 20, 20),
                  Filled("0 0 1", 20, 20)});
    EXPECT_EQ(Error, "");
    EXPECT_EQ(At(10, 10), c.color);
  }
}

// The appearance's box is scaled and moved onto the rectangle (given in
// either corner order), and what it paints outside is clipped away.
TEST_F(AnnotationTest, BoxIsFittedIntoTheRectangle) {
  Width = 220;
  Height = 160;
  const std::string content = "0 0 1 rg 0 0 10 10 re f 0 1 0 rg 40 10 10 10 re f 1 0 0 rg -10 -10 5 5 re f";
  const struct {
    std::string rect, box, content;
  } cases[] = {
      {"[100 100 200 140]", "[0 0 50 20]", content},
      {"[200 140 100 100]", "[50 20 0 0]", content},
      // A box not at the origin: its lower left corner meets the
      // rectangle's.
      {"[100 100 200 140]", "[10 10 60 30]", "1 0 0 1 10 10 cm " + content},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rect + " " + c.box);
    RenderAnnots("", "[5 0 R]",
                 {Annot("/Subtype /Square /Rect " + c.rect + " /AP << /N 6 0 R >>"),
                  Appearance("/BBox " + c.box, c.content)});
    EXPECT_EQ(Error, "");
    EXPECT_EQ(At(101, 101), kBlue8);
    EXPECT_EQ(At(119, 119), kBlue8);
    EXPECT_EQ(At(121, 110), kWhite8);
    EXPECT_EQ(At(110, 121), kWhite8);
    EXPECT_EQ(At(190, 130), kGreen8);
    EXPECT_EQ(InkIn(0, 0, 100, 160), 0);  // the clip to the rectangle
  }
}

// The box is fitted after the appearance's Matrix: a quarter turn makes a
// wide box tall.
TEST_F(AnnotationTest, MatrixTurnsTheAppearanceBeforeItIsFitted) {
  RenderAnnots("", "[5 0 R]",
               {Annot("/Subtype /Square /Rect [0 0 10 20] /AP << /N 6 0 R >>"),
                Appearance("/BBox [0 0 20 10] /Matrix [0 1 -1 0 0 0]", "1 0 0 rg 0 0 5 10 re f")});
  EXPECT_EQ(Error, "");
  EXPECT_EQ(At(5, 2), kRed8);
  EXPECT_EQ(At(5, 7), kWhite8);
  EXPECT_EQ(At(15, 2), kWhite8);

  // Boxes and matrices that leave no area draw nothing.
  for (const std::string dict : {"/BBox [0 0 20 0]", "/BBox [0 0 20 10] /Matrix [0 0 0 0 0 0]", "/BBox [0 0 20]",
                                 "/BBox [0 0 20 /Ten]", ""}) {
    SCOPED_TRACE(dict);
    RenderAnnots("", "[5 0 R]",
                 {Annot("/Subtype /Square /Rect [0 0 20 20] /AP << /N 6 0 R >>"),
                  Appearance(dict, "1 0 0 rg 0 0 20 20 re f")});
    EXPECT_EQ(InkIn(0, 0, 20, 20), 0);
  }
}

// An appearance with resources of its own uses them; one without uses the
// page's.
TEST_F(AnnotationTest, AppearancesWithoutResourcesUseThePages) {
  const std::string page = "<< /ColorSpace << /CS0 [/Indexed /DeviceRGB 1 <000000 00FF00>] >> >>";
  RenderAnnots("", "[5 0 R 6 0 R]",
               {Annot("/Subtype /Square /Rect [0 0 10 20] /AP << /N 7 0 R >>"),
                Annot("/Subtype /Square /Rect [10 0 20 20] /AP << /N 8 0 R >>"),
                Appearance("/BBox [0 0 10 20]", "/CS0 cs 1 sc 0 0 10 20 re f"),
                Appearance("/BBox [0 0 10 20] /Resources << /ColorSpace << /CS0 /DeviceGray >> >>",
                           "/CS0 cs 0 sc 0 0 10 20 re f")},
               page);
  EXPECT_EQ(Error, "");
  EXPECT_EQ(At(5, 10), kGreen8);
  EXPECT_EQ(At(15, 10), kBlack8);
}

// Annotations start from the page's matrix and clip, whatever the content
// left behind, and are drawn when the content failed.
TEST_F(AnnotationTest, AnnotationsIgnoreWhatTheContentLeftBehind) {
  const std::vector<std::string> objects = {Annot("/Subtype /Square /Rect [10 10 20 20] /AP << /N 6 0 R >>"),
                                            Filled("1 0 0", 10, 10)};
  RenderAnnots("2 0 0 2 0 0 cm 0 0 1 1 re W n", "[5 0 R]", objects);
  EXPECT_EQ(Error, "");
  EXPECT_EQ(At(11, 11), kRed8);
  EXPECT_EQ(At(19, 19), kRed8);
  EXPECT_EQ(At(9, 9), kWhite8);

  RenderAnnots("q 0 0 1 1 re W n q 0 0 1 1 re W n /X Do", "[5 0 R]",
               {objects[0], objects[1], Appearance("/BBox [0 0 1 1] /Resources << /XObject << /X 7 0 R >> >>", "/X Do")},
               "<< /XObject << /X 7 0 R >> >>");
  EXPECT_NE(Error, "");
  EXPECT_EQ(At(15, 15), kRed8);
}

// Without an appearance a link strokes its rectangle: black and 1 unit
// wide unless C, BS or Border say otherwise.
TEST_F(AnnotationTest, LinksWithoutAppearanceDrawTheirBorder) {
  const Rgb8 grey{128, 128, 128};
  const struct {
    std::string entries;
    std::vector<std::pair<int, Rgb8>> columns;  // pixel (x, 9) on the left edge
  } cases[] = {
      {"", {{3, kWhite8}, {4, kBlack8}, {5, kWhite8}}},
      {"/Border [0 0 0]", {{4, kWhite8}}},
      {"/Border [0 0 2 /S]", {{4, kWhite8}}},  // a fourth element that is no dash array
      {"/Border [0 0 3]", {{2, kWhite8}, {3, kBlack8}, {5, kBlack8}, {6, kWhite8}}},
      {"/C []", {{4, kWhite8}}},
      {"/C [0.5]", {{4, grey}}},
      {"/C [1 0 0] /BS << /W 3 >>", {{2, kWhite8}, {3, kRed8}, {4, kRed8}, {5, kRed8}, {6, kWhite8}}},
      {"/C [0 0 1] /BS << /W 0 >> /Border [0 0 1]", {{4, kWhite8}}},  // BS wins
      {"/C [0 1 0] /Border [0 0 1] /BS /Solid", {{4, kGreen8}}},       // BS no dictionary
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries);
    RenderAnnots("", "[5 0 R]", {Annot("/Subtype /Link /Rect [4.5 4.5 14.5 14.5] " + c.entries)});
    EXPECT_EQ(Error, "");
    for (const auto& [x, color] : c.columns) EXPECT_EQ(At(x, 9), color) << "column " << x;
    EXPECT_EQ(At(9, 9), kWhite8);
  }

  // CMYK goes through the colour manager: yellow ink is yellow.
  RenderAnnots("", "[5 0 R]", {Annot("/Subtype /Link /Rect [4.5 4.5 14.5 14.5] /C [0 0 1 0]")});
  const Rgb8 yellow = At(4, 9);
  EXPECT_GT(yellow.R, 200);
  EXPECT_GT(yellow.G, 200);
  EXPECT_LT(yellow.B, 100);

  // Dashed borders leave gaps along the edge; solid ones do not.
  for (const std::string dashed : {"/BS << /D [2 2] >>", "/Border [0 0 1 [1.6 2.4]]"}) {
    SCOPED_TRACE(dashed);
    RenderAnnots("", "[5 0 R]", {Annot("/Subtype /Link /Rect [4.5 4.5 14.5 14.5] " + dashed)});
    const int ink = InkIn(4, 5, 5, 14);
    EXPECT_GT(ink, 2);
    EXPECT_LT(ink, 8);
  }
  // Patterns without a gap draw solid; Border's dash lengths are rounded,
  // so gaps under half a unit close.
  for (const std::string solid : {"/BS << /D [0 0] >>", "/Border [0 0 1 [2 -1]]", "/Border [0 0 1 [2.6 0.4]]"}) {
    SCOPED_TRACE(solid);
    RenderAnnots("", "[5 0 R]", {Annot("/Subtype /Link /Rect [4.5 4.5 14.5 14.5] " + solid)});
    for (int y = 5; y < 14; ++y) EXPECT_EQ(At(4, y), kBlack8) << "row " << y;
  }

  // A link with an appearance draws that instead.
  RenderAnnots("", "[5 0 R]",
               {Annot("/Subtype /Link /Rect [4.5 4.5 14.5 14.5] /AP << /N 6 0 R >>"), Filled("0 0 1", 10, 10)});
  EXPECT_EQ(At(9, 9), kBlue8);
  EXPECT_EQ(At(3, 9), kWhite8);
}

// A stamp without an appearance draws its built-in picture, grey, fitted
// into its rectangle; an unknown name draws Draft.
TEST_F(AnnotationTest, StampsWithoutAppearanceDrawTheBuiltInStamp) {
  Width = 130;
  Height = 41;
  auto stamp = [&](const std::string& entries) {
    RenderAnnots("", "[5 0 R]", {Annot("/Subtype /Stamp /Rect [5 5 125 36] " + entries)});
    EXPECT_EQ(Error, "") << entries;
    return Pixels();
  };
  const std::vector<Rgb8> draft = stamp("/Name /Draft");
  int grey = 0;
  for (int y = 5; y < 36; ++y) {
    for (int x = 5; x < 125; ++x) {
      const Rgb8 c = At(x, y);
      if (c != kWhite8 && c.R == c.G && c.G == c.B && c.R > 64) ++grey;
    }
  }
  EXPECT_GT(grey, 200);
  EXPECT_EQ(InkIn(0, 0, 130, 5) + InkIn(0, 36, 130, 41) + InkIn(0, 0, 5, 41) + InkIn(125, 0, 130, 41), 0);
  // The word is lettered inside the frame.
  EXPECT_GT(InkIn(20, 12, 110, 28), 20);

  EXPECT_EQ(stamp(""), draft);
  EXPECT_EQ(stamp("/Name /NoSuchStamp"), draft);
  EXPECT_EQ(stamp("/Name (Approved)"), draft);
  EXPECT_NE(stamp("/Name /NotApproved"), draft);
  for (const char* name : {"Approved", "Experimental", "NotApproved", "AsIs", "Expired", "NotForPublicRelease",
                           "Confidential", "Final", "Sold", "Departmental", "ForComment", "TopSecret",
                           "ForPublicRelease"}) {
    stamp(std::string("/Name /") + name);
    EXPECT_GT(InkIn(20, 12, 110, 28), 20) << name;
  }
  EXPECT_EQ(StampWord("ForPublicRelease"), "FOR PUBLIC RELEASE");
}

// Which annotations each setting lets through. Fields are widgets with a
// field type, on themselves or their parent field; a widget without one is
// an ordinary annotation.
TEST_F(AnnotationTest, SettingsChooseAnnotationsAndFields) {
  const std::vector<std::string> objects = {
      Annot("/Subtype /Square /Rect [0 0 8 8] /AP << /N 9 0 R >>"),
      Annot("/Subtype /Widget /FT /Tx /Rect [12 0 20 8] /AP << /N 10 0 R >>"),
      Annot("/Subtype /Widget /Parent 12 0 R /Rect [0 12 8 20] /AP << /N 11 0 R >>"),
      Annot("/Subtype /Widget /Parent 13 0 R /Rect [12 12 20 20] /AP << /N 14 0 R >>"),
      Filled("1 0 0", 8, 8),
      // The field's appearance paints through a form of its own.
      Appearance("/BBox [0 0 8 8] /Resources << /XObject << /B 15 0 R >> >>", "/B Do"),
      Filled("0 1 0", 8, 8),
      "<< /Kids [7 0 R] /Parent 16 0 R >>",
      "<< /Kids [8 0 R] >>",
      Filled("1 1 0", 8, 8),
      Filled("0 0 1", 8, 8),
      "<< /FT /Ch /Kids [12 0 R] >>",
  };
  struct Setting {
    const char* name;
    bool annotations, fields, fieldsOnly;
    Rgb8 square, widget, child, plainWidget, content;
  };
  const Setting cases[] = {
      {"defaults", true, true, false, kRed8, kBlue8, kGreen8, kYellow8, kBlack8},
      {"no annotations", false, true, false, kWhite8, kBlue8, kGreen8, kWhite8, kBlack8},
      {"no fields", true, false, false, kRed8, kWhite8, kWhite8, kYellow8, kBlack8},
      {"fields only", true, true, true, kWhite8, kBlue8, kGreen8, kWhite8, kWhite8},
      {"fields only, no fields", true, false, true, kWhite8, kWhite8, kWhite8, kWhite8, kWhite8},
  };
  for (const Setting& c : cases) {
    SCOPED_TRACE(c.name);
    Settings.RenderAnnotations = c.annotations;
    Settings.RenderFormFields = c.fields;
    Settings.RenderFormFieldsOnly = c.fieldsOnly;
    RenderAnnots("0 g 9 9 2 2 re f", "[5 0 R 6 0 R 7 0 R 8 0 R]", objects);
    EXPECT_EQ(Error, "");
    EXPECT_EQ(At(4, 4), c.square);
    EXPECT_EQ(At(16, 4), c.widget);
    EXPECT_EQ(At(4, 16), c.child);
    EXPECT_EQ(At(16, 16), c.plainWidget);
    EXPECT_EQ(At(10, 10), c.content);
  }
}

// Broken and hostile annotation data: what can be drawn is, the rest is
// passed over, and nothing loops or runs away.
TEST_F(AnnotationTest, HostileAnnotationsAreBounded) {
  // An appearance that paints itself is stopped by the guard of nested
  // runs; what it drew before, and the annotations after it, stay.
  RenderAnnots("", "[5 0 R 6 0 R]",
               {Annot("/Subtype /Square /Rect [0 0 10 10] /AP << /N 7 0 R >>"),
                Annot("/Subtype /Square /Rect [10 10 20 20] /AP << /N 8 0 R >>"),
                Appearance("/BBox [0 0 10 10] /Resources << /XObject << /Me 7 0 R >> >>",
                           "0 0 1 rg 0 0 5 5 re f /Me Do 1 0 0 rg 0 0 10 10 re f"),
                Filled("0 1 0", 10, 10)});
  EXPECT_NE(Error.find("Content paints itself"), std::string::npos) << Error;
  EXPECT_EQ(At(2, 2), kBlue8);
  EXPECT_EQ(At(7, 7), kWhite8);
  EXPECT_EQ(At(15, 15), kGreen8);

  // Parent chains that loop; Annots through a reference, with elements
  // that are no dictionaries; rectangles that are no four numbers.
  RenderAnnots("", "9 0 R",
               {Annot("/Subtype /Widget /Parent 6 0 R /Rect [0 0 10 10] /AP << /N 8 0 R >>"),
                "<< /Parent 7 0 R >>", "<< /Parent 6 0 R >>", Filled("0 0 1", 10, 10),
                "[null 3 /Name 8 0 R 10 0 R 11 0 R 12 0 R 5 0 R]",
                Annot("/Subtype /Square /Rect [0 0 10] /AP << /N 8 0 R >>"),
                Annot("/Subtype /Square /Rect [0 0 10 /Ten] /AP << /N 8 0 R >>"),
                Annot("/Subtype /Square /Rect 13 0 R /AP << /N 8 0 R >>"), "[10 10 20 20]"});
  EXPECT_EQ(Error, "");
  EXPECT_EQ(At(5, 5), kBlue8);
  EXPECT_EQ(At(15, 15), kBlue8);  // the rectangle reached through a reference
  EXPECT_EQ(InkIn(10, 0, 20, 10) + InkIn(0, 10, 10, 20), 0);

  // Every annotation drawn counts against the page's nested runs: a page
  // listing more than the guard allows stops there, with the reason.
  std::string many = "[";
  for (int i = 0; i < 70000; ++i) many += "5 0 R ";
  many += "]";
  RenderAnnots("", many, {Annot("/Subtype /Link /Rect [4.5 4.5 14.5 14.5]")});
  EXPECT_NE(Error.find("Too many nested content runs"), std::string::npos) << Error;
  EXPECT_EQ(At(4, 9), kBlack8);
}

// The basic service stays for callers that want the content alone.
TEST_F(AnnotationTest, BasicServiceDrawsNothing) {
  Annotations = std::make_unique<TPDFBasicAnnotationService>();
  RenderAnnots("", "[5 0 R]", {Annot("/Subtype /Square /Rect [0 0 20 20] /AP << /N 6 0 R >>"), Filled("0 0 1", 20, 20)});
  EXPECT_EQ(At(10, 10), kWhite8);
  Renderer->SetAnnotationService(nullptr);
  EXPECT_NE(dynamic_cast<TPDFAnnotationRenderService*>(&Renderer->Core().Annotations()), nullptr);
}

}  // namespace
}  // namespace quarvel::render
