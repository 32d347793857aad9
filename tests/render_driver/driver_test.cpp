#include <gtest/gtest.h>

#include "platform/draw/bmp.h"
#include "render/driver.h"
#include "tests/render_driver/driver_fixture.h"

namespace quarvel::render {
namespace {

using test::Bytes;
using test::MakeDocument;
using test::Segment;

class RenderDriverTest : public test::ScratchDir {};

const char* kRedPage = "1 0 0 rg 0 0 612 792 re f";

TEST_F(RenderDriverTest, RangeWritesOneFilePerPageNamedByThePattern) {
  auto doc = MakeDocument({{"", ""}, {"", ""}, {"", ""}});
  std::string errors = "stale";
  // Reversed, and beyond the last page: pages 2 and 3.
  EXPECT_EQ(RenderDocumentToFile(*doc, {}, 5, 2, Name("scan.jpg"), errors), 1);
  // The stale text is gone: a call replaces the error text and does not append to it.
  EXPECT_EQ(errors, "");
  // The range -4 to 1 is cut to page 1 alone.
  EXPECT_EQ(RenderDocumentToFile(*doc, {}, -4, 1, Name("page-%p.jpg"), errors), 1);
  EXPECT_EQ(Files(), (std::vector<std::string>{"page-1.jpg", "scan2.jpg", "scan3.jpg"}));
  // A single page keeps its name as given.
  EXPECT_EQ(RenderPageToFile(*doc, {}, 9, Name("one-%p.jpg"), errors), 1);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "one-%p.jpg"));

  auto empty = MakeDocument({});
  EXPECT_EQ(RenderDocumentToFile(*empty, {}, 1, 10, Name("none.jpg"), errors), 1);
  // The four are page-1, scan2, scan3 and one-%p; a document without pages adds none, yet the call
  // gives 1.
  EXPECT_EQ(Files().size(), 4u) << "an empty range writes nothing";
}

// A drawn page lets go of its content data, which is read again when the
// page is drawn a second time: the files come out the same.
TEST_F(RenderDriverTest, DrawnPagesLetGoOfTheirContentData) {
  auto doc = MakeDocument({{"", kRedPage}, {"", "0 0 1 rg 100 100 200 300 re f"}});
  std::string errors;
  ASSERT_EQ(RenderDocumentToFile(*doc, {}, 1, 2, Name("a.jpg"), errors), 1);
  for (const int objNum : {4, 6}) {  // the pages' content streams
    auto* content = pdf::PDFCast<pdf::TPDFStream>(doc->Resolve(objNum));
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(content->DataDropped()) << objNum;
  }
  ASSERT_EQ(RenderDocumentToFile(*doc, {}, 1, 2, Name("b.jpg"), errors), 1);
  EXPECT_EQ(errors, "");
  EXPECT_EQ(Read("a1.jpg"), Read("b1.jpg"));
  EXPECT_EQ(Read("a2.jpg"), Read("b2.jpg"));
  EXPECT_NE(Read("a1.jpg"), Read("a2.jpg"));
}

TEST_F(RenderDriverTest, JpegPagesCarryTheResolutionAndTheirPixels) {
  auto doc = MakeDocument({{"", kRedPage}, {"/Rotate 90", ""}});
  TRenderRequest request;
  // Scale is in dots per inch: 612 points * 96 / 72 = 816 pixels, and 792 points give 1056.
  request.Scale = 96;
  std::string errors;
  ASSERT_EQ(RenderDocumentToFile(*doc, request, 1, 2, Name("p.jpg"), errors), 1);
  EXPECT_EQ(errors, "");

  const Bytes red = Read("p1.jpg");
  const Bytes jfif = {'J', 'F', 'I', 'F', 0, 1, 1, 1, 0, 96, 0, 96, 0, 0};  // 1.01, dots per inch, 96 x 96
  EXPECT_EQ(Segment(red, 0xE0), jfif);
  const std::optional<test::DecodedImage> image = test::DecodeJpeg(red);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 816);
  EXPECT_EQ(image->height, 1056);
  // The centre and two points close to opposite corners, so a fill that is shifted or cut short
  // shows. The colour limits leave room for JPEG loss.
  for (const auto& [x, y] : {std::pair{408, 528}, std::pair{2, 2}, std::pair{813, 1053}}) {
    const uint8_t* p = image->At(x, y);
    EXPECT_GT(p[0], 240) << x << "," << y;
    EXPECT_LT(p[1], 16) << x << "," << y;
    EXPECT_LT(p[2], 16) << x << "," << y;
  }

  const std::optional<test::DecodedImage> turned = test::DecodeJpeg(Read("p2.jpg"));
  ASSERT_TRUE(turned);
  EXPECT_EQ(turned->width, 1056);
  EXPECT_EQ(turned->height, 816);
  EXPECT_GT(turned->At(500, 400)[1], 245) << "a blank page is white";
}

TEST_F(RenderDriverTest, PagesThatCannotBeWrittenLeaveNoFileAndAreReported) {
  // The middle page is far too large for a bitmap; the range goes on.
  auto doc = MakeDocument({{"", ""}, {"/MediaBox [0 0 10000000 10000000]", ""}, {"", ""}});
  std::string errors;
  EXPECT_EQ(RenderDocumentToFile(*doc, {}, 1, 3, Name("out.jpg"), errors), 1);
  EXPECT_EQ(Files(), (std::vector<std::string>{"out1.jpg", "out3.jpg"}));
  // rfind with position 0 tests for a prefix: it can match only at the start of the text, and
  // gives npos otherwise.
  EXPECT_EQ(errors.rfind("Page 2: Page not rendered: Page too large", 0), 0u) << errors;
  EXPECT_EQ(errors.find("Page 1"), std::string::npos);

  // An encoder that fails: no file, and the reason is in the text.
  TRenderRequest failing;
  failing.Encoder = [](const draw::Bitmap&, std::string* error) -> TEncodedPage {
    *error = "disk says no";
    return std::nullopt;
  };
  EXPECT_EQ(RenderPageToFile(*doc, failing, 1, Name("failed.jpg"), errors), 1);
  EXPECT_EQ(errors, "Page not written: encoding failed: disk says no");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "failed.jpg"));
  EXPECT_EQ(RenderDocumentToFile(*doc, failing, 1, 1, Name("failed.jpg"), errors), 1);
  EXPECT_EQ(errors, "Page not written: encoding failed: disk says no") << "one page, no page prefix";
  // Still only out1.jpg and out3.jpg from the first range.
  EXPECT_EQ(Files().size(), 2u);
}

TEST_F(RenderDriverTest, OutputFilesThatCannotBeCreated) {
  auto doc = MakeDocument({{"", ""}, {"", ""}});
  std::string errors;
  // The single-page call reports a missing folder or an empty name as 2, where the range below
  // throws.
  EXPECT_EQ(RenderPageToFile(*doc, {}, 1, Name("missing/x.jpg"), errors), 2);
  EXPECT_EQ(RenderPageToFile(*doc, {}, 1, u"", errors), 2);

  // The second page's folder does not exist: the first page stays written.
  std::filesystem::create_directory(dir_ / "dir1");
  // The pattern becomes dir1/x.jpg and then dir2/x.jpg, and only dir1 exists.
  EXPECT_THROW(RenderDocumentToFile(*doc, {}, 1, 2, Name("dir%p/x.jpg"), errors), TRenderFileError);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "dir1" / "x.jpg"));
}

TEST_F(RenderDriverTest, BmpAndUnsupportedOutputs) {
  auto doc = MakeDocument({{"/MediaBox [0 0 72 36]", kRedPage}});
  TRenderRequest request;
  request.Options = kOutputBMP;
  request.Scale = 300;
  std::string errors;
  ASSERT_EQ(RenderPageToFile(*doc, request, 1, Name("page.bmp"), errors), 1);
  const Bytes bmp = Read("page.bmp");
  // 72 x 36 points at 300 dots per inch are 300 x 150 pixels. A row of 300 * 3 = 900 bytes is
  // already a multiple of four, so the BMP rows carry no padding; another width might need it in
  // this sum.
  ASSERT_EQ(bmp.size(), draw::kBmpHeaderSize + 300 * 3 * 150);
  // BMP numbers are little-endian. The top byte is made unsigned before the shift, as a set high
  // bit would not fit an int.
  auto u32 = [&](size_t at) { return bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | uint32_t(bmp[at + 3]) << 24; };
  EXPECT_EQ(u32(18), 300u);
  EXPECT_EQ(u32(22), 150u);
  // One inch is 0.0254 m, and 300 / 0.0254 = 11811.02.
  EXPECT_EQ(u32(draw::kBmpXPelsPerMeterOffset), 11811u);  // 300 dots per inch, truncated
  EXPECT_EQ(u32(draw::kBmpYPelsPerMeterOffset), 11811u);
  EXPECT_EQ(Bytes(bmp.begin() + 54, bmp.begin() + 57), (Bytes{0, 0, 255})) << "blue, green, red";

  // An unsupported option still gives 1 and leaves an empty file; only the error text tells that
  // nothing was drawn into it.
  request.Options = 5;
  ASSERT_EQ(RenderPageToFile(*doc, request, 1, Name("page.png"), errors), 1);
  EXPECT_EQ(std::filesystem::file_size(dir_ / "page.png"), 0u);
  EXPECT_EQ(errors, "Output option 5 is not supported");
}

// A range drawn with the encoding beside the drawing gives the same files,
// bytes and texts, in the same page order, as one drawn and encoded in
// turn: pages of several sizes (the bitmap is reused and replaced), text,
// curves and a shading, a page that cannot be rendered and one whose
// encoding fails.
TEST_F(RenderDriverTest, PagesAreTheSameWithOneAndTwoThreads) {
  const std::string font = "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>"
                           " /Shading << /S << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 300 0]"
                           " /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >> >>";
  const std::string text = "BT /F1 24 Tf 40 700 Td (Threads draw the same page) Tj ET 0 0 1 RG 3 w "
                           "100 100 m 200 400 300 0 500 300 c S q 50 300 300 200 re W n /S sh Q";
  auto doc = MakeDocument({{font, text},
                           {"/MediaBox [0 0 300 200] " + font, text},
                           {"/MediaBox [0 0 10000000 10000000]", ""},
                           {font, kRedPage},
                           {"/Rotate 90 " + font, text},
                           {font, text}});
  // Shared by both runs and set back to 0 in each. It is a plain int that picks the failing page,
  // so the test relies on encoder calls coming one at a time and in page order.
  int calls = 0;
  auto run = [&](int threads, const std::string& folder) {
    std::filesystem::create_directory(dir_ / folder);
    TRenderRequest request;
    request.Threads = threads;
    const TPageEncoder jpeg = EncoderForOption(kOutputJPEG, 96, 75);
    calls = 0;
    // The fourth encoded page (page 5) fails.
    request.Encoder = [&](const draw::Bitmap& bitmap, std::string* error) -> TEncodedPage {
      // Page 3 is too large to reach the encoder, so calls 1 to 4 are pages 1, 2, 4 and 5.
      if (++calls == 4) {
        *error = "full";
        return std::nullopt;
      }
      return jpeg(bitmap, error);
    };
    std::string errors;
    EXPECT_EQ(RenderDocumentToFile(*doc, request, 1, 6, Name(folder + "/p.jpg"), errors), 1);
    return errors;
  };
  const std::string one = run(1, "one");
  const std::string two = run(2, "two");
  EXPECT_EQ(one, two);
  EXPECT_EQ(one.find("Page 3: Page not rendered"), 0u) << one;
  // The texts of failed pages are joined by a carriage return and line feed, in page order.
  EXPECT_NE(one.find("\r\nPage 5: Page not written: encoding failed: full"), std::string::npos) << one;
  for (const std::string name : {"p1.jpg", "p2.jpg", "p4.jpg", "p6.jpg"}) {
    const Bytes a = Read("one/" + name);
    // Read gives an empty vector for a missing file, so without this check two missing files would
    // count as equal.
    EXPECT_FALSE(a.empty()) << name;
    EXPECT_EQ(a, Read("two/" + name)) << name;
  }
  for (const std::string name : {"p3.jpg", "p5.jpg"}) {
    EXPECT_FALSE(std::filesystem::exists(dir_ / "one" / name)) << name;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "two" / name)) << name;
  }
}

// With the encoding running beside the drawing, a file that cannot be
// created still ends the range after the pages before it are written.
TEST_F(RenderDriverTest, AFileThatCannotBeCreatedEndsAnOverlappedRange) {
  auto doc = MakeDocument({{"", kRedPage}, {"", kRedPage}, {"", kRedPage}});
  std::filesystem::create_directory(dir_ / "dir1");
  std::filesystem::create_directory(dir_ / "dir2");
  TRenderRequest request;
  request.Threads = 2;
  std::string errors;
  // The folder for page 3 is missing. By the time the exception arrives here, the files of pages 1
  // and 2 must hold data, even if their encoding overlapped the drawing of later pages.
  EXPECT_THROW(RenderDocumentToFile(*doc, request, 1, 3, Name("dir%p/x.jpg"), errors), TRenderFileError);
  EXPECT_GT(std::filesystem::file_size(dir_ / "dir1" / "x.jpg"), 0u);
  EXPECT_GT(std::filesystem::file_size(dir_ / "dir2" / "x.jpg"), 0u);
}

}  // namespace
}  // namespace quarvel::render
