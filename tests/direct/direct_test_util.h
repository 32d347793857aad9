// Helpers of the direct-access tests: a scratch folder and the
// command-line oracles (test PDFs come from the shared builder).
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/direct/direct.h"
#include "tests/common/pdf_builder.h"

namespace quarvel::pdf::test {

namespace fs = std::filesystem;

// A folder of its own, removed with everything in it.
class TScratchDir {
 public:
  TScratchDir() {
    static int counter = 0;
    // The process id keeps test programs running side by side apart, and the counter keeps folders
    // within one process apart.
    FPath = fs::temp_directory_path() /
            ("quarvel_direct_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    fs::create_directories(FPath);
  }
  ~TScratchDir() {
    // With an error code remove_all reports a failure instead of throwing, which in a destructor
    // would end the program.
    std::error_code ec;
    fs::remove_all(FPath, ec);
  }
  // A copy would remove the same folder a second time, while the other object still uses it.
  TScratchDir(const TScratchDir&) = delete;
  TScratchDir& operator=(const TScratchDir&) = delete;

  const fs::path& Path() const { return FPath; }
  fs::path Write(const std::string& name, const std::string& bytes) const {
    const fs::path file = FPath / name;
    // The temporary stream closes at the end of this statement, so the file is complete when its
    // path is returned. An existing file of that name is replaced.
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(FPath)) names.push_back(entry.path().filename().string());
    return names;
  }

 private:
  fs::path FPath;
};

inline std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Widens byte by byte, which is right for ASCII only.
inline TWideText Wide(const std::string& ascii) { return TWideText(ascii.begin(), ascii.end()); }

struct TCommandResult {
  // Stays -1 when the command cannot be started; a command ended by a signal gives -1 too.
  int Status = -1;
  std::string Output;
};

inline TCommandResult Run(const std::string& command) {
  TCommandResult result;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.Output.append(buffer, n);
  // Called after the output is read to its end, as a command blocked on a full pipe would never
  // exit.
  const int status = ::pclose(pipe);
  result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

inline bool HaveTool(const std::string& tool) { return Run("command -v " + tool).Status == 0; }

// Keeps spaces and dollar signs from the shell; the path must hold no single quote.
inline std::string Quote(const fs::path& file) { return "'" + file.string() + "'"; }

}  // namespace quarvel::pdf::test
