// Load plus save of the largest corpus files: the document layer against
// `qpdf IN OUT`, side by side in one run. Prints both times and the ratio.
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pdf/document/document.h"

namespace fs = std::filesystem;

namespace {

// The steady clock never steps back when the system time is adjusted.
double Seconds(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path corpus = argc > 1 ? fs::path(argv[1]) : fs::path(QUARVEL_CORPUS_DIR) / "pdfjs";
  // A count that is not a number becomes 0, and then no file is compared.
  const int count = argc > 2 ? std::atoi(argv[2]) : 8;
  const int runs = 5;
  if (!fs::is_directory(corpus)) {
    std::printf("no corpus at %s\n", corpus.c_str());
    return 0;
  }
  std::vector<std::pair<uintmax_t, fs::path>> files;
  for (const auto& e : fs::directory_iterator(corpus))
    if (e.path().extension() == ".pdf") files.emplace_back(e.file_size(), e.path());
  // Sorting through reverse iterators puts the largest file first.
  std::sort(files.rbegin(), files.rend());
  const fs::path out = fs::temp_directory_path() / "quarvel-bench-out.pdf";
  double oursTotal = 0, qpdfTotal = 0;
  std::printf("%-40s %10s %10s %7s\n", "file", "ours (s)", "qpdf (s)", "ratio");
  int done = 0;
  for (const auto& [size, path] : files) {
    if (done >= count) break;
    // Only files both can handle are compared.
    const std::string qpdf = "qpdf '" + path.string() + "' '" + out.string() + "' >/dev/null 2>&1";
    int rc = std::system(qpdf.c_str());
    // qpdf exits with 3 when it succeeded with warnings, so 0 and 3 both pass. Without qpdf the
    // shell returns 127 and every file is skipped. Skipped files do not count towards done.
    if (!WIFEXITED(rc) || (WEXITSTATUS(rc) != 0 && WEXITSTATUS(rc) != 3)) continue;
    {
      quarvel::pdf::TPDFDocument probe;
      if (probe.LoadFromFile(path) != quarvel::pdf::kLoadOK) continue;
    }
    // The start value is larger than any real run, so the first run replaces it. Keeping the
    // minimum drops runs slowed by other load.
    double ours = 1e9, theirs = 1e9;
    for (int r = 0; r < runs; ++r) {
      auto start = std::chrono::steady_clock::now();
      // Each run loads into a new document. Its construction is timed but its destruction is not,
      // while the qpdf time includes starting the shell and the process.
      quarvel::pdf::TPDFDocument doc;
      doc.LoadFromFile(path);
      doc.SaveToFile(out);
      ours = std::min(ours, Seconds(start));
      start = std::chrono::steady_clock::now();
      rc = std::system(qpdf.c_str());
      theirs = std::min(theirs, Seconds(start));
    }
    oursTotal += ours;
    qpdfTotal += theirs;
    // The ratio is qpdf's time over ours: 0.5 s against 0.1 s prints 5.0x.
    std::printf("%-40s %10.4f %10.4f %6.1fx\n", path.filename().c_str(), ours, theirs, theirs / ours);
    ++done;
  }
  fs::remove(out);
  // With no file compared, both totals are 0 and the ratio would be 0/0.
  if (done > 0)
    std::printf("%-40s %10.4f %10.4f %6.1fx\n", "total (best of 5 each)", oursTotal, qpdfTotal, qpdfTotal / oursTotal);
  return 0;
}
