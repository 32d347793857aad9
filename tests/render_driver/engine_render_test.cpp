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

}  // namespace
}  // namespace quarvel::render
