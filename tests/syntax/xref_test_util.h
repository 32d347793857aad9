// Builds small PDF files as text, with the offsets a test needs, and records
// what a cross-reference reader reports.
#pragma once

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/syntax/xref_reader.h"

namespace quarvel::pdf::xreftest {

class TestPdf {
 public:
  std::string text = "%PDF-1.7\n";
  std::map<int, int64_t> at;  // object number -> offset of its header

  void Object(int num, const std::string& body) {
    at[num] = static_cast<int64_t>(text.size());
    text += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
  }
  int64_t Here() const { return static_cast<int64_t>(text.size()); }
  void End(int64_t startxref) { text += "startxref\n" + std::to_string(startxref) + "\n%%EOF\n"; }

  // One table line: "oooooooooo ggggg t" and its line end.
  static std::string Entry(int64_t offset, int gen, char type, const std::string& eol = "\r\n") {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%010lld %05d %c", static_cast<long long>(offset), gen, type);
    return buf + eol;
  }
};

// Every report as one line of text, in order.
struct Reports {
  std::vector<std::string> items;
  std::vector<std::string> trailers;
  std::vector<int64_t> reads;
  std::vector<std::string> order;  // "i" for items, "t" for trailers, merged runs

  void Attach(TPDFXRefReader& reader) {
    reader.SetOnXRefItem([this](int32_t o, int64_t n, int32_t g, char t) {
      items.push_back(std::to_string(o) + " " + std::to_string(n) + " " + std::to_string(g) + " " + t);
      if (order.empty() || order.back() != "i") order.push_back("i");
    });
    reader.SetOnXRefTrailer([this](TBytesView trailer) {
      trailers.emplace_back(trailer);
      order.push_back("t");
    });
    reader.SetOnXRefRead([this](int64_t pos) { reads.push_back(pos); });
  }
};

// Reads the chain from start (from "startxref" when start < 0), with the
// file in memory or behind a stream.
inline bool ReadChain(const std::string& file, int64_t start, bool fromStream, Reports& reports) {
  std::istringstream stream(file);
  TPDFXRefReader fromMemory(file);
  TPDFXRefReader fromFile(stream);
  TPDFXRefReader& reader = fromStream ? fromFile : fromMemory;
  reports.Attach(reader);
  return reader.ReadXRef(start < 0 ? reader.FindXRefPos() : start);
}

}  // namespace quarvel::pdf::xreftest
