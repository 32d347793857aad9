// Real-world files: the page count read from the page tree root against
// pdfinfo's, and every file that opens survives a rewrite. Disagreements
// are listed, not failed: the count is taken from the root's Count alone
// and files whose cross-reference chain is broken are not repaired, where
// pdfinfo walks the tree and rebuilds the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "tests/direct/direct_test_util.h"

namespace quarvel::pdf {
namespace {

namespace fs = std::filesystem;

// pdfinfo's page count, or -1 when it reads none.
int OraclePages(const fs::path& file) {
  const test::TCommandResult info = test::Run("pdfinfo " + test::Quote(file) + " 2>/dev/null");
  const size_t at = info.Output.find("\nPages:");
  if (info.Status != 0 || at == std::string::npos) return -1;
  return std::atoi(info.Output.c_str() + at + 7);
}

TEST(DirectCorpus, PageCountsAgainstPdfinfo) {
  const fs::path folder = fs::path(QUARVEL_CORPUS_DIR) / "pdfjs";
  if (!fs::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
  if (!test::HaveTool("pdfinfo")) GTEST_SKIP() << "pdfinfo is not installed";
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".pdf") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());

  test::TScratchDir dir;
  const fs::path copy = dir.Path() / "copy.pdf";
  int opened = 0, compared = 0, agreed = 0, notOpened = 0;
  std::vector<std::string> disagreements;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    int ours = -1;
    {
      TSmartPDFLink link(file, true, u"");
      if (link.Okay()) {
        ++opened;
        ours = link.Document()->PageCount();
        TSmartSaveOptions options;
        options.ModDate = "D:20240131174502Z";
        EXPECT_EQ(link.SaveAsFile(copy, options), rrReplaced);
      }
    }
    if (ours >= 0) {
      TSmartPDFLink again(copy, true, u"");
      EXPECT_TRUE(again.Okay());
      if (again.Okay()) {
        EXPECT_EQ(again.Document()->PageCount(), ours);
      }
    }
    const int oracle = OraclePages(file);
    if (oracle < 0) continue;
    if (ours < 0) {
      ++notOpened;
      disagreements.push_back(file.filename().string() + ": does not open, pdfinfo " + std::to_string(oracle));
      continue;
    }
    ++compared;
    if (ours == oracle) {
      ++agreed;
    } else {
      disagreements.push_back(file.filename().string() + ": " + std::to_string(ours) + ", pdfinfo " +
                              std::to_string(oracle));
    }
  }
  std::cout << files.size() << " files, " << opened << " open; page counts agree on " << agreed << " of " << compared
            << " that both read; " << notOpened << " read by pdfinfo only\n";
  for (const std::string& line : disagreements) std::cout << "  " << line << "\n";
}

}  // namespace
}  // namespace quarvel::pdf
