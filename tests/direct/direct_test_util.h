// Helpers of the direct-access tests: PDF files built with computed
// offsets, a scratch folder, and the command-line oracles.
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

namespace quarvel::pdf::test {

namespace fs = std::filesystem;

// A classic PDF file: objects in ascending order, one cross-reference
// table covering 0..highest, free entries for numbers marked free or not
// given.
struct TTestPdf {
  std::string Prefix;  // bytes before the header
  std::string Version = "1.4";
  std::map<int, std::string> Objects;  // number -> text between "obj" and "endobj"
  std::map<int, int> Free;             // number -> generation of its free entry
  std::string Trailer = "/Root 1 0 R";  // trailer entries besides Size
  std::string ExtraXref;               // more subsections, after the first

  std::string Build() const {
    std::string out = Prefix + "%PDF-" + Version + "\n%\xE2\xE3\xCF\xD3\n";
    std::map<int, size_t> offsets;
    for (const auto& [num, body] : Objects) {
      offsets[num] = out.size();
      out += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
    }
    int highest = Objects.empty() ? 0 : Objects.rbegin()->first;
    if (!Free.empty()) highest = std::max(highest, Free.rbegin()->first);
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(highest + 1) + "\n";
    char line[32];
    for (int n = 0; n <= highest; ++n) {
      if (offsets.contains(n)) {
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets[n]);
      } else {
        std::snprintf(line, sizeof line, "0000000000 %05d f \n", n == 0 ? 65535 : Free.contains(n) ? Free.at(n) : 1);
      }
      out += line;
    }
    out += ExtraXref;
    out += "trailer\n<< /Size " + std::to_string(highest + 1) + " " + Trailer + " >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
  }
};

// A catalog, a page tree of pageCount (given as text) and an information
// dictionary: objects 1 to 3.
inline TTestPdf SimplePdf(const std::string& count = "1") {
  TTestPdf pdf;
  pdf.Objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
  pdf.Objects[2] = "<< /Type /Pages /Kids [] /Count " + count + " >>";
  pdf.Objects[3] = "<< /Title (Old Title) /Author (Someone) >>";
  pdf.Trailer = "/Root 1 0 R /Info 3 0 R";
  return pdf;
}

// A file whose objects are listed by a cross-reference stream (widths
// 1 4 2, no filter); compressed gives number -> (object stream, index).
inline std::string BuildWithXRefStream(const std::map<int, std::string>& objects,
                                const std::map<int, std::pair<int, int>>& compressed, const std::string& dictExtra) {
  std::string out = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
  std::map<int, size_t> offsets;
  for (const auto& [num, body] : objects) {
    offsets[num] = out.size();
    out += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
  }
  int highest = std::max(objects.rbegin()->first, compressed.empty() ? 0 : compressed.rbegin()->first);
  const int self = highest + 1;
  std::string entries;
  auto put = [&entries](int type, uint32_t field2, int field3) {
    entries += static_cast<char>(type);
    for (int shift = 24; shift >= 0; shift -= 8) entries += static_cast<char>((field2 >> shift) & 0xFF);
    entries += static_cast<char>((field3 >> 8) & 0xFF);
    entries += static_cast<char>(field3 & 0xFF);
  };
  const size_t xref = out.size();
  for (int n = 0; n <= self; ++n) {
    if (n == self) {
      put(1, static_cast<uint32_t>(xref), 0);
    } else if (offsets.contains(n)) {
      put(1, static_cast<uint32_t>(offsets[n]), 0);
    } else if (compressed.contains(n)) {
      put(2, static_cast<uint32_t>(compressed.at(n).first), compressed.at(n).second);
    } else {
      put(0, 0, n == 0 ? 65535 : 0);
    }
  }
  out += std::to_string(self) + " 0 obj\n<< /Type /XRef /W [1 4 2] /Size " + std::to_string(self + 1) +
         " /Length " + std::to_string(entries.size()) + " " + dictExtra + " >>\nstream\n" + entries +
         "\nendstream\nendobj\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

// An object stream holding the given members, numbered from first.
inline std::string ObjectStream(int first, const std::vector<std::string>& members) {
  std::string head, data;
  for (size_t i = 0; i < members.size(); ++i) {
    head += std::to_string(first + static_cast<int>(i)) + " " + std::to_string(data.size()) + " ";
    data += members[i] + "\n";
  }
  return "<< /Type /ObjStm /N " + std::to_string(members.size()) + " /First " + std::to_string(head.size()) +
         " /Length " + std::to_string(head.size() + data.size()) + " >>\nstream\n" + head + data + "\nendstream";
}

// A folder of its own, removed with everything in it.
class TScratchDir {
 public:
  TScratchDir() {
    static int counter = 0;
    FPath = fs::temp_directory_path() /
            ("quarvel_direct_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    fs::create_directories(FPath);
  }
  ~TScratchDir() {
    std::error_code ec;
    fs::remove_all(FPath, ec);
  }
  TScratchDir(const TScratchDir&) = delete;
  TScratchDir& operator=(const TScratchDir&) = delete;

  const fs::path& Path() const { return FPath; }
  fs::path Write(const std::string& name, const std::string& bytes) const {
    const fs::path file = FPath / name;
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

inline TWideText Wide(const std::string& ascii) { return TWideText(ascii.begin(), ascii.end()); }

struct TCommandResult {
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
  const int status = ::pclose(pipe);
  result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

inline bool HaveTool(const std::string& tool) { return Run("command -v " + tool).Status == 0; }

inline std::string Quote(const fs::path& file) { return "'" + file.string() + "'"; }

}  // namespace quarvel::pdf::test
