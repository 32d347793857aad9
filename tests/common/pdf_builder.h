// Readable test PDFs built in the test: objects are written one after the
// other, their offsets recorded, and a cross-reference table (or stream)
// computed from them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pdf/document/document.h"

namespace quarvel::pdf::test {

class PdfBuilder {
 public:
  explicit PdfBuilder(std::string header = "%PDF-1.4\n") : FText(std::move(header)) {}

  // "num gen obj\n" body "\nendobj\n", its offset recorded.
  PdfBuilder& Obj(int num, const std::string& body, int gen = 0) {
    FOffsets[num] = {static_cast<int64_t>(FText.size()), gen};
    FText += std::to_string(num) + " " + std::to_string(gen) + " obj\n" + body + "\nendobj\n";
    return *this;
  }
  // A stream object whose Length is the data's size unless lengthText says
  // otherwise ("" leaves Length out).
  PdfBuilder& Stream(int num, const std::string& dictEntries, const std::string& data,
                     const std::string* lengthText = nullptr) {
    const std::string length =
        lengthText == nullptr ? "/Length " + std::to_string(data.size()) : *lengthText;
    return Obj(num, "<<" + dictEntries + " " + length + ">>\nstream\n" + data + "\nendstream");
  }
  PdfBuilder& Raw(const std::string& text) {
    FText += text;
    return *this;
  }

  int64_t Offset(int num) const { return FOffsets.at(num).first; }
  int64_t Size() const { return static_cast<int64_t>(FText.size()); }
  const std::string& Text() const { return FText; }

  // A classic table from 0 to the highest number, then the trailer; each
  // offset goes through fix (when given) first.
  std::string WithTable(const std::string& trailerEntries,
                        const std::function<int64_t(int, int64_t)>& fix = {}) const {
    std::string out = FText;
    const int64_t start = static_cast<int64_t>(out.size());
    out += Table(fix);
    out += "trailer\n<</Size " + std::to_string(MaxNum() + 1) + " " + trailerEntries + ">>\nstartxref\n" +
           std::to_string(start) + "\n%%EOF\n";
    return out;
  }
  // The table lines alone ("xref", subsection, entries).
  std::string Table(const std::function<int64_t(int, int64_t)>& fix = {}) const {
    std::string out = "xref\n0 " + std::to_string(MaxNum() + 1) + "\n0000000000 65535 f \n";
    for (int n = 1; n <= MaxNum(); ++n) {
      const auto it = FOffsets.find(n);
      char line[32];
      if (it == FOffsets.end()) {
        std::snprintf(line, sizeof line, "%010d %05d f \n", 0, 0);
      } else {
        const int64_t offset = fix ? fix(n, it->second.first) : it->second.first;
        std::snprintf(line, sizeof line, "%010lld %05d n \n", static_cast<long long>(offset), it->second.second);
      }
      out += line;
    }
    return out;
  }

  // A cross-reference stream numbered xrefNum. compressed maps an object
  // number to (object stream, index); every other recorded object is an
  // ordinary entry.
  std::string WithXRefStream(int xrefNum, const std::string& trailerEntries,
                             const std::map<int, std::pair<int, int>>& compressed) const {
    std::string out = FText;
    const int64_t start = static_cast<int64_t>(out.size());
    int maxNum = std::max(MaxNum(), xrefNum);
    for (const auto& [num, where] : compressed) maxNum = std::max(maxNum, num);
    std::string data;
    auto put = [&data](int type, int64_t f2, int f3) {
      data += static_cast<char>(type);
      for (int shift = 24; shift >= 0; shift -= 8) data += static_cast<char>((f2 >> shift) & 0xFF);
      data += static_cast<char>((f3 >> 8) & 0xFF);
      data += static_cast<char>(f3 & 0xFF);
    };
    for (int n = 0; n <= maxNum; ++n) {
      if (n == xrefNum) {
        put(1, start, 0);
      } else if (const auto c = compressed.find(n); c != compressed.end()) {
        put(2, c->second.first, c->second.second);
      } else if (const auto o = FOffsets.find(n); o != FOffsets.end()) {
        put(1, o->second.first, o->second.second);
      } else {
        put(0, 0, n == 0 ? 65535 : 0);
      }
    }
    out += std::to_string(xrefNum) + " 0 obj\n<</Type /XRef /Size " + std::to_string(maxNum + 1) +
           " /W [1 4 2] /Length " + std::to_string(data.size()) + " " + trailerEntries + ">>\nstream\n" + data +
           "\nendstream\nendobj\nstartxref\n" + std::to_string(start) + "\n%%EOF\n";
    return out;
  }

  int MaxNum() const { return FOffsets.empty() ? 0 : FOffsets.rbegin()->first; }

 private:
  std::string FText;
  std::map<int, std::pair<int64_t, int>> FOffsets;
};

// The body of an object stream holding the given (number, text) members.
inline std::string ObjStmBody(const std::vector<std::pair<int, std::string>>& members, std::string& dictEntries) {
  std::string head;
  std::string data;
  for (const auto& [num, text] : members) {
    head += std::to_string(num) + " " + std::to_string(data.size()) + " ";
    data += text + "\n";
  }
  dictEntries = "/Type /ObjStm /N " + std::to_string(members.size()) + " /First " + std::to_string(head.size());
  return head + data;
}

// A document of n pages in a flat tree: catalog 1, root 2, pages 3..n+2,
// Info n+3. Ready for WithTable("/Root 1 0 R /Info <n+3> 0 R").
inline PdfBuilder FlatDocument(int pages, const std::string& header = "%PDF-1.4\n") {
  PdfBuilder b(header);
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(i + 3) + " 0 R ";
  b.Obj(1, "<</Type /Catalog /Pages 2 0 R>>");
  b.Obj(2, "<</Type /Pages /Count " + std::to_string(pages) + " /Kids [" + kids + "] /MediaBox [0 0 612 792]>>");
  for (int i = 0; i < pages; ++i) b.Obj(i + 3, "<</Type /Page /Parent 2 0 R>>");
  b.Obj(pages + 3, "<</Title (Pages " + std::to_string(pages) + ") /Producer (builder)>>");
  return b;
}

inline std::string FlatTrailer(int pages) { return "/Root 1 0 R /Info " + std::to_string(pages + 3) + " 0 R"; }

inline std::string SavedText(TPDFDocument& doc) {
  TPDFStringSink sink;
  return doc.SaveToSink(sink) ? sink.Take() : std::string();
}

}  // namespace quarvel::pdf::test
