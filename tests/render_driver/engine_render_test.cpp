// The engine's render members over a loaded file.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "tests/render_driver/driver_fixture.h"

namespace quarvel::render {
namespace {

class EngineRenderTest : public test::ScratchDir {
 protected:
  std::u16string WritePdf(const std::string& pdf) {
    std::ofstream(dir_ / "in.pdf", std::ios::binary) << pdf;
    return Name("in.pdf");
  }
};

TEST_F(EngineRenderTest, RendersTheSelectedDocumentWithTheEngineQuality) {
  engine::TxPDF engine;
  ASSERT_EQ(engine.LoadFromFile(WritePdf(test::MakePdf({{"", ""}, {"/MediaBox [0 0 10000000 10000000]", ""}})), u""), 1);
  engine.SetJPEGQuality(50);
  EXPECT_EQ(engine.RenderDocumentToFile(96, 1, 2, 1, Name("out.jpg")), 1);
  EXPECT_EQ(Files(), (std::vector<std::string>{"in.pdf", "out1.jpg"}));
  EXPECT_EQ(engine.RenderErrorText().rfind(u"Page 2: Page not rendered", 0), 0u);

  // Quality 50 scales the first luminance step of the standard table to 16.
  const std::optional<test::Bytes> dqt = test::Segment(Read("out1.jpg"), 0xDB);
  ASSERT_TRUE(dqt);
  EXPECT_EQ((*dqt)[1], 16);

  // The next call starts with a clean text.
  EXPECT_EQ(engine.RenderPageToFile(96, 1, 1, Name("single.jpg")), 1);
  EXPECT_EQ(engine.RenderErrorText(), u"");
  EXPECT_EQ(engine.SelectedPage(), 1);
}

// A page with one text field, empty, over white paper; its widget has a
// stale appearance that shows nothing.
std::string FormPdf() {
  return test::MakePdf({{"/MediaBox [0 0 200 100] /Annots [10 0 R]", ""}}, "", "/AcroForm 11 0 R",
                       {{10, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [10 40 190 70] "
                             "/DA (/Helv 0 Tf 0 g) /AP << /N 12 0 R >> /F 4 >>"},
                        {11, "<< /Fields [10 0 R] /DA (/Helv 0 Tf 0 g) >>"},
                        {12, "<< /Type /XObject /Subtype /Form /BBox [0 0 180 30] /Length 0 >>\nstream\n\nendstream"}});
}

// The darkest grey level inside the field's box at 96 dpi.
int DarkestInField(const test::Bytes& jpeg) {
  const std::optional<test::DecodedImage> image = test::DecodeJpeg(jpeg);
  EXPECT_TRUE(image);
  int darkest = 255;
  for (int y = 40; y < 80 && image; ++y) {
    for (int x = 14; x < 252; ++x) darkest = std::min<int>(darkest, image->At(x, y)[1]);
  }
  return darkest;
}

TEST_F(EngineRenderTest, FilledFieldShowsItsValueHereAndAfterSaving) {
  engine::TxPDF engine;
  ASSERT_EQ(engine.LoadFromFile(WritePdf(FormPdf()), u""), 1);
  ASSERT_EQ(engine.RenderPageToFile(96, 1, 1, Name("before.jpg")), 1);
  EXPECT_GT(DarkestInField(Read("before.jpg")), 240);

  ASSERT_EQ(engine.SetFormFieldValueByTitle(u"name", u"Filled Value"), 1);
  ASSERT_EQ(engine.RenderPageToFile(96, 1, 1, Name("after.jpg")), 1);
  EXPECT_LT(DarkestInField(Read("after.jpg")), 80);

  ASSERT_EQ(engine.SaveToFile(Name("filled.pdf")), 1);
  engine::TxPDF reopened;
  ASSERT_EQ(reopened.LoadFromFile(Name("filled.pdf"), u""), 1);
  EXPECT_EQ(reopened.GetFormFieldValueByTitle(u"name"), u"Filled Value");
  ASSERT_EQ(reopened.RenderPageToFile(96, 1, 1, Name("reopened.jpg")), 1);
  EXPECT_EQ(Read("reopened.jpg"), Read("after.jpg"));
}

}  // namespace
}  // namespace quarvel::render
