// Real-world files: the first pages of every corpus file render without
// failing (bad content ends in an error text), at a low resolution.
#include <gtest/gtest.h>

#include <filesystem>

#include "pdf/document/document.h"
#include "render/renderer.h"

namespace quarvel::render {
namespace {

TEST(RenderCorpus, FirstPagesRender) {
  const std::filesystem::path folder = std::filesystem::path(QUARVEL_CORPUS_DIR) / "pdfjs";
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
  int pages = 0;
  int clean = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".pdf") continue;
    pdf::TPDFDocument document;
    if (document.LoadFromFile(entry.path()) != pdf::kLoadOK) continue;
    TPDFRenderer renderer(document);
    renderer.FDPI = 18;
    const int count = std::min(document.GetPageCount(), 2);
    for (int page = 1; page <= count; ++page) {
      // A Letter page at a quarter of the screen resolution.
      auto bitmap = draw::Bitmap::Create(153, 198);
      bitmap->Fill(draw::kWhite);
      const double s = 18.0 / 72;
      const bool ok = renderer.RenderPage(document.PageTree().GetPage(page), *bitmap, draw::Matrix{s, 0, 0, -s, 0, 198}, 792);
      EXPECT_EQ(ok, renderer.ErrorDesc().empty());
      if (!ok) {
        // An operator that failed, or an image that could not be decoded.
        const std::string& error = renderer.ErrorDesc();
        EXPECT_TRUE(error.rfind("Rendering exception: ", 0) == 0 || error == "Error rendering image")
            << entry.path() << ": " << error;
      }
      renderer.ClearCachedResources();
      ++pages;
      clean += ok ? 1 : 0;
    }
  }
  EXPECT_GT(pages, 0);
  RecordProperty("pages", pages);
  RecordProperty("clean", clean);
}

}  // namespace
}  // namespace quarvel::render
