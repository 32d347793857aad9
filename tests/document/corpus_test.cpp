// Real-world files: every one loads without a crash; every file that qpdf
// accepts (with or without warnings) must load and survive a save and a
// reload with the same page count. Page counts are compared with pdfinfo's;
// those disagreements are printed, not failed: some files are damaged in
// ways readers legitimately settle differently.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// The lines a command prints, and its exit status.
std::pair<std::string, int> Run(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return {out, -1};
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  const int status = ::pclose(pipe);
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Whether qpdf --check accepts the file with the empty password: exit 0 (no
// problems) or 3 (only warnings, the file was read). An AES-256 file that
// qpdf opens only because the empty password is its owner password is not
// one we must open: that password is never taken as the owner's there.
bool QpdfAccepts(const fs::path& file) {
  const std::string quoted = "'" + file.string() + "'";
  const auto [check, status] = Run("qpdf --check " + quoted);
  if (status != 0 && status != 3) return false;
  const bool aes256 = check.find("R = 5\n") != std::string::npos || check.find("R = 6\n") != std::string::npos;
  return !(aes256 && check.find("Supplied password is owner password") != std::string::npos);
}

TEST(Corpus, AcceptedFilesLoadAndRoundTrip) {
  const fs::path folder = fs::path(QUARVEL_CORPUS_DIR) / "pdfjs";
  if (!fs::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
  const bool oracle = std::system("pdfinfo -v >/dev/null 2>&1") == 0;
  const bool checker = std::system("qpdf --version >/dev/null 2>&1") == 0;
  if (!checker) std::cout << "  qpdf is not installed: no file is required to load\n";
  std::vector<std::string> failed;  // accepted by qpdf, but not loaded or not round-tripped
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
    bool roundTripped = false;
    if (result == kLoadOK) {
      ++loaded;
      for (int i = 1; i <= std::min(pages, 50); ++i) d.PageTree().GetPage(i);
      TPDFDocument again;
      roundTripped = again.LoadFromString(test::SavedText(d)) == kLoadOK && again.GetPageCount() == pages;
      if (roundTripped) {
        ++roundTrips;
      } else {
        std::cout << "  round trip differs: " << file.filename().string() << "\n";
      }
    }
    if (checker && !roundTripped && QpdfAccepts(file)) {
      failed.push_back(file.filename().string() + (result == kLoadOK ? " (round trip)" : " (load)"));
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
  std::string list;
  for (const std::string& name : failed) list += "  " + name + "\n";
  EXPECT_TRUE(failed.empty()) << failed.size() << " files that qpdf accepts failed:\n" << list;
}

}  // namespace
}  // namespace quarvel::pdf
