// Records what a cross-reference reader reports (test PDFs come from the
// shared builder).
#pragma once

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/syntax/xref_reader.h"
#include "tests/common/pdf_builder.h"

namespace quarvel::pdf::xreftest {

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
