/*
 * Checks how a page's boxes, rotation, resolution and optional render area turn into a bitmap size
 * and a matrix from page points to pixels. Most tests build a one-page document, with some entries
 * on the page tree root and some on the page, and pass that page to PageGeometry. The size tests
 * compare whole pixels; the matrix tests map known points and see where they land. The last test
 * covers the sizes and resolutions that are refused with an exception.
 */
#include <gtest/gtest.h>

#include "render/driver_geometry.h"
#include "tests/render_driver/driver_fixture.h"

namespace quarvel::render {
namespace {

using test::MakeDocument;

// Holds the document together with the geometry worked out from its page, so that the page
// outlives Place.
struct Placed {
  std::unique_ptr<pdf::TPDFDocument> doc;
  TPageGeometry geometry;
};

// Entries on the root are inherited by the page unless the page has its own. The default area has
// no size and so counts as none.
Placed Place(const std::string& rootEntries, const std::string& pageEntries, int cropType = ctCropBox,
             double dpi = 96, const TKexFloatRect& area = {}) {
  Placed p;
  p.doc = MakeDocument({{pageEntries, ""}}, rootEntries);
  p.geometry = PageGeometry(p.doc->PageTree().GetPage(1), cropType, dpi, area);
  return p;
}

TEST(PageGeometry, BitmapSizeFromBoxRotationAndResolution) {
  struct Case {
    const char* what;
    std::string root, page;
    int cropType;
    int width, height;
  };
  // Each side is points * dpi / 72, rounded up: 595 * 96 / 72 = 793.3 gives 794, and 842 gives
  // 1122.7, so 1123. The CropBox from 72,72 to 144,216 is 72 x 144 points, hence 96 x 192. A
  // quarter turn swaps width and height.
  const Case cases[] = {
      {"letter", "/MediaBox [0 0 612 792]", "", ctCropBox, 816, 1056},
      {"A4, partial pixels covered", "", "/MediaBox [0 0 595 842]", ctCropBox, 794, 1123},
      {"no box anywhere", "", "", ctCropBox, 816, 1056},
      {"corners given reversed", "", "/MediaBox [612 792 0 0]", ctCropBox, 816, 1056},
      {"CropBox cut to the MediaBox", "/MediaBox [0 0 612 792]", "/CropBox [-100 -100 1000 1000]", ctCropBox,
       816, 1056},
      {"CropBox inside", "/MediaBox [0 0 612 792]", "/CropBox [72 72 144 216]", ctCropBox, 96, 192},
      {"MediaBox type ignores the CropBox", "/MediaBox [0 0 612 792]", "/CropBox [72 72 144 216]", ctMediaBox,
       816, 1056},
      {"TrimBox falls back to the CropBox", "/MediaBox [0 0 612 792]", "/CropBox [0 0 72 72]", ctTrimBox, 96,
       96},
      {"ArtBox used", "/MediaBox [0 0 612 792]", "/CropBox [0 0 72 72] /ArtBox [0 0 36 36]", ctArtBox, 48, 48},
      {"box with a name is missing", "/MediaBox [0 0 300 300]", "/MediaBox [0 0 /x 792]", ctCropBox, 400, 400},
      {"box of three numbers is missing", "/MediaBox [0 0 300 300]", "/MediaBox [0 0 612]", ctCropBox, 400,
       400},
      // Empty boxes are the default size, and a CropBox that is empty or
      // outside the MediaBox counts as absent, as viewers show them.
      {"disjoint CropBox is absent", "/MediaBox [0 0 612 792]", "/CropBox [700 900 800 1000]", ctCropBox, 816,
       1056},
      {"empty CropBox is absent", "/MediaBox [0 0 300 300]", "/CropBox [0 0 0 0]", ctCropBox, 400, 400},
      {"empty MediaBox is Letter", "", "/MediaBox [0 0 0 0]", ctCropBox, 816, 1056},
      {"MediaBox of no height is Letter", "/MediaBox [0 0 300 300]", "/MediaBox [10 10 500 10]", ctCropBox, 816,
       1056},
      {"Rotate inherited from the tree", "/MediaBox [0 0 612 792] /Rotate 90", "", ctCropBox, 1056, 816},
      {"Rotate -270", "/MediaBox [0 0 612 792]", "/Rotate -270", ctCropBox, 1056, 816},
      {"Rotate 450", "/MediaBox [0 0 612 792]", "/Rotate 450", ctCropBox, 1056, 816},
      {"Rotate 100", "/MediaBox [0 0 612 792]", "/Rotate 100", ctCropBox, 1056, 816},
      {"Rotate 180", "/MediaBox [0 0 612 792]", "/Rotate 180", ctCropBox, 816, 1056},
      {"Rotate not a number", "/MediaBox [0 0 612 792]", "/Rotate (90)", ctCropBox, 816, 1056},
  };
  for (const Case& c : cases) {
    const Placed p = Place(c.root, c.page, c.cropType);
    EXPECT_EQ(p.geometry.PixelWidth, c.width) << c.what;
    EXPECT_EQ(p.geometry.PixelHeight, c.height) << c.what;
  }
}

TEST(PageGeometry, BoxNumbersAndRotationMayBeIndirect) {
  const std::string pdf = test::MakePdf({{"/MediaBox [20 0 R 21 0 R 22 0 R 23 0 R] /Rotate 24 0 R", ""}}, "", "",
                                        {{20, "0"}, {21, "0"}, {22, "250"}, {23, "50"}, {24, "90"}});
  const std::unique_ptr<pdf::TPDFDocument> doc = test::Load(pdf);
  const TPageGeometry g = PageGeometry(doc->PageTree().GetPage(1), ctCropBox, 96, {});
  // The box is 250 x 50 points. At 96 dots per inch that is 333.3 x 66.7, rounded up to 334 x 67,
  // and the 90 degree turn swaps the two.
  EXPECT_EQ(g.PixelWidth, 67);
  EXPECT_EQ(g.PixelHeight, 334);
}

TEST(PageGeometry, RotationReducedToQuarterTurns) {
  // Partial turns drop to the quarter below: 100 becomes 90 and 89 becomes 0. Whole turns are
  // taken off or added, so 450 is 90 and -90 is 270.
  const std::pair<const char*, int> cases[] = {{"90", 90}, {"-90", 270}, {"-270", 90}, {"450", 90},
                                               {"100", 90}, {"720", 0},  {"-180", 180}, {"89", 0}};
  for (const auto& [rotate, expected] : cases) {
    auto doc = MakeDocument({{std::string("/Rotate ") + rotate, ""}});
    EXPECT_EQ(PageRotation(doc->PageTree().GetPage(1)), expected) << rotate;
  }
}

// Corners of the box land on the corners of the bitmap, the page turned
// clockwise.
TEST(PageGeometry, CanvasMatPutsTheBoxOnTheBitmap) {
  struct Case {
    std::string page;
    double ux, uy;  // a point of the page
    double px, py;  // where it lands
  };
  // Page y runs up and bitmap y runs down, so without rotation the lower left corner 0,0 lands at
  // 0,1056. A CropBox moves the origin: its corner 100,200 lands at the left edge of the bottom
  // row's lower side, y 534.
  const Case cases[] = {
      {"", 0, 0, 0, 1056},
      {"", 612, 792, 816, 0},
      // 400 x 533 1/3 points: the bitmap is 534 high, the part pixel on top.
      {"/CropBox [100 200 400 600]", 100, 200, 0, 534},
      {"/CropBox [100 200 400 600]", 400, 600, 400, 534 - 1600.0 / 3},
      {"/Rotate 90", 0, 0, 0, 0},         // lower left to the top left
      {"/Rotate 90", 0, 792, 1056, 0},    // upper left to the top right
      {"/Rotate 180", 0, 0, 816, 0},
      {"/Rotate 270", 0, 0, 1056, 816},
      {"/Rotate 270", 612, 0, 1056, 0},
  };
  for (const Case& c : cases) {
    const Placed p = Place("/MediaBox [0 0 612 792]", c.page);
    const draw::Point at = p.geometry.CanvasMat.Map({c.ux, c.uy});
    // A tolerance is needed because scales such as 96 / 72 have no exact binary form.
    EXPECT_NEAR(at.x, c.px, 1e-9) << c.page << " " << c.ux << "," << c.uy;
    EXPECT_NEAR(at.y, c.py, 1e-9) << c.page << " " << c.ux << "," << c.uy;
  }
}

TEST(PageGeometry, RenderAreaSizesTheBitmapAndShiftsIt) {
  // At 72 dots per inch a point is a pixel; halves of the shift go to even.
  const Placed p = Place("/MediaBox [0 0 612 792]", "", ctCropBox, 72, {100.5, 700, 200, 300});
  EXPECT_EQ(p.geometry.PixelWidth, 200);
  EXPECT_EQ(p.geometry.PixelHeight, 300);
  EXPECT_EQ(p.geometry.CanvasMat.Map({0, 0}).x, -100);
  EXPECT_EQ(p.geometry.CanvasMat.Map({0, 700}).y, 0);
  const Placed odd = Place("/MediaBox [0 0 612 792]", "", ctCropBox, 72, {101.5, 0, 10, 10});
  EXPECT_EQ(odd.geometry.CanvasMat.Map({0, 0}).x, -102);
  // An area without a positive width and height is no area.
  const Placed none = Place("/MediaBox [0 0 612 792]", "", ctCropBox, 72, {10, 10, 0, 50});
  // The width of 0 voids the whole area, its offset and height included, so the full page is used.
  EXPECT_EQ(none.geometry.PixelWidth, 612);
}

TEST(PageGeometry, OversizedPagesAreRefused) {
  // 24576 points at 96 dots per inch give 32768 pixels, one more than a side may have. The 14400
  // point square gives 19200 a side, which is within that limit, but is refused for its total
  // size. The last box spans 2e308 points, beyond the range of a double, so its width overflows to
  // infinity.
  const std::string boxes[] = {"/MediaBox [0 0 10000000 10000000]", "/MediaBox [0 0 24576 100]",
                               "/MediaBox [0 0 14400 14400]",
                               "/MediaBox [-1" + std::string(308, '0') + " 0 1" + std::string(308, '0') + " 10]"};
  for (const std::string& box : boxes) {
    auto doc = MakeDocument({{box, ""}});
    EXPECT_THROW(PageGeometry(doc->PageTree().GetPage(1), ctCropBox, 96), TPageTooLarge) << box;
  }
  // The largest side that fits.
  auto doc = MakeDocument({{"/MediaBox [0 0 24575.25 10]", ""}});
  // 24575.25 * 96 / 72 is exactly 32767, so rounding up adds nothing.
  EXPECT_EQ(PageGeometry(doc->PageTree().GetPage(1), ctCropBox, 96).PixelWidth, 32767);
  // A negative resolution is a bad argument and not a page too large, so callers can tell the two
  // apart by exception type.
  EXPECT_THROW(PageGeometry(doc->PageTree().GetPage(1), ctCropBox, -1), std::invalid_argument);
  // A resolution of 0 counts as one dot per inch.
  EXPECT_EQ(PageGeometry(doc->PageTree().GetPage(1), ctCropBox, 0).PixelHeight, 1);
}

}  // namespace
}  // namespace quarvel::render
