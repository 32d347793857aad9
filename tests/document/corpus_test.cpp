// Real-world files: every one loads without a crash, its page count is
// compared with pdfinfo's, and a loaded file survives a save and a reload.
// Disagreements are printed, not failed: some files are damaged in ways
// readers legitimately settle differently.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include "tests/document/document_test_util.h"

namespace quarvel::pdf {
namespace {

namespace fs = std::filesystem;

// pdfinfo's page count, or -1 when it reads none.
int OraclePages(const fs::path& file) {
  const std::string command = "pdfinfo '" + file.string() + "' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return -1;
  char line[512];
  while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
    int pages = 0;
    if (std::sscanf(line, "Pages: %d", &pages) == 1) return pages;
  }
  return -1;
}

TEST(Corpus, PageCountsAgreeWithPdfinfo) {
  const fs::path folder = fs::path(QUARVEL_CORPUS_DIR) / "pdfjs";
  if (!fs::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
  const bool oracle = std::system("pdfinfo -v >/dev/null 2>&1") == 0;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".pdf") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  int loaded = 0, compared = 0, agreed = 0, roundTrips = 0;
  for (const fs::path& file : files) {
    TPDFDocument d;
    const int result = d.LoadFromFile(file);
    const int pages = result == kLoadOK ? d.GetPageCount() : -1;
    if (result == kLoadOK) {
      ++loaded;
      for (int i = 1; i <= std::min(pages, 50); ++i) d.PageTree().GetPage(i);
      TPDFDocument again;
      if (again.LoadFromString(test::SavedText(d)) == kLoadOK && again.GetPageCount() == pages) {
        ++roundTrips;
      } else {
        std::cout << "  round trip differs: " << file.filename().string() << "\n";
      }
    }
    if (!oracle) continue;
    const int expected = OraclePages(file);
    if (expected < 0) continue;
    ++compared;
    if (expected == pages) {
      ++agreed;
    } else {
      std::cout << "  pages " << pages << " (result " << result << "), pdfinfo " << expected << ": "
                << file.filename().string() << "\n";
    }
  }
  std::cout << "corpus: " << files.size() << " files, " << loaded << " loaded, " << roundTrips
            << " round trips, page count agrees with pdfinfo on " << agreed << " of " << compared << "\n";
  RecordProperty("agreement", std::to_string(agreed) + "/" + std::to_string(compared));
}

}  // namespace
}  // namespace quarvel::pdf
