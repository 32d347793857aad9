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
  EXPECT_EQ(errors, "");
  EXPECT_EQ(RenderDocumentToFile(*doc, {}, -4, 1, Name("page-%p.jpg"), errors), 1);
  EXPECT_EQ(Files(), (std::vector<std::string>{"page-1.jpg", "scan2.jpg", "scan3.jpg"}));
  // A single page keeps its name as given.
  EXPECT_EQ(RenderPageToFile(*doc, {}, 9, Name("one-%p.jpg"), errors), 1);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "one-%p.jpg"));

  auto empty = MakeDocument({});
  EXPECT_EQ(RenderDocumentToFile(*empty, {}, 1, 10, Name("none.jpg"), errors), 1);
  EXPECT_EQ(Files().size(), 4u) << "an empty range writes nothing";
}

TEST_F(RenderDriverTest, JpegPagesCarryTheResolutionAndTheirPixels) {
  auto doc = MakeDocument({{"", kRedPage}, {"/Rotate 90", ""}});
  TRenderRequest request;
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
  EXPECT_EQ(Files().size(), 2u);
}

TEST_F(RenderDriverTest, OutputFilesThatCannotBeCreated) {
  auto doc = MakeDocument({{"", ""}, {"", ""}});
  std::string errors;
  EXPECT_EQ(RenderPageToFile(*doc, {}, 1, Name("missing/x.jpg"), errors), 2);
  EXPECT_EQ(RenderPageToFile(*doc, {}, 1, u"", errors), 2);

  // The second page's folder does not exist: the first page stays written.
  std::filesystem::create_directory(dir_ / "dir1");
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
  ASSERT_EQ(bmp.size(), draw::kBmpHeaderSize + 300 * 3 * 150);
  auto u32 = [&](size_t at) { return bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | uint32_t(bmp[at + 3]) << 24; };
  EXPECT_EQ(u32(18), 300u);
  EXPECT_EQ(u32(22), 150u);
  EXPECT_EQ(u32(draw::kBmpXPelsPerMeterOffset), 11811u);  // 300 dots per inch, truncated
  EXPECT_EQ(u32(draw::kBmpYPelsPerMeterOffset), 11811u);
  EXPECT_EQ(Bytes(bmp.begin() + 54, bmp.begin() + 57), (Bytes{0, 0, 255})) << "blue, green, red";

  request.Options = 5;
  ASSERT_EQ(RenderPageToFile(*doc, request, 1, Name("page.png"), errors), 1);
  EXPECT_EQ(std::filesystem::file_size(dir_ / "page.png"), 0u);
  EXPECT_EQ(errors, "Output option 5 is not supported");
}

}  // namespace
}  // namespace quarvel::render
