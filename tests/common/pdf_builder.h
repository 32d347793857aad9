// The one builder of test PDFs. A test PDF is readable text built in the
// test: objects are written one after the other, their offsets recorded, and
// a cross-reference table (or stream) computed from them, so a test can name
// the offsets it damages. Only text: it depends on no layer of the engine.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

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
  // A free entry of the table with its generation (numbers neither written
  // nor freed are free with generation 0).
  PdfBuilder& Free(int num, int gen) {
    FFree[num] = gen;
    return *this;
  }
  // "startxref" with the given offset and the end-of-file marker.
  PdfBuilder& End(int64_t startxref) {
    FText += "startxref\n" + std::to_string(startxref) + "\n%%EOF\n";
    return *this;
  }
  // One table line: "oooooooooo ggggg t" and its line end.
  static std::string Entry(int64_t offset, int gen, char type, const std::string& eol = " \n") {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%010lld %05d %c", static_cast<long long>(offset), gen, type);
    return buf + eol;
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
      if (it == FOffsets.end()) {
        const auto freed = FFree.find(n);
        out += Entry(0, freed == FFree.end() ? 0 : freed->second, 'f');
      } else {
        out += Entry(fix ? fix(n, it->second.first) : it->second.first, it->second.second, 'n');
      }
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

  int MaxNum() const {
    const int written = FOffsets.empty() ? 0 : FOffsets.rbegin()->first;
    return std::max(written, FFree.empty() ? 0 : FFree.rbegin()->first);
  }

 private:
  std::string FText;
  std::map<int, std::pair<int64_t, int>> FOffsets;
  std::map<int, int> FFree;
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

// An object stream holding the given members, numbered from first, as the
// whole text between "obj" and "endobj".
inline std::string ObjectStream(int first, const std::vector<std::string>& members) {
  std::vector<std::pair<int, std::string>> numbered;
  for (size_t i = 0; i < members.size(); ++i) numbered.emplace_back(first + static_cast<int>(i), members[i]);
  std::string dictEntries;
  const std::string body = ObjStmBody(numbered, dictEntries);
  return "<< " + dictEntries + " /Length " + std::to_string(body.size()) + " >>\nstream\n" + body + "\nendstream";
}

// A file described by its parts, for tests that change a part before
// building: objects by number, free entries, trailer entries, bytes before
// the header and table subsections after the first.
struct TTestPdf {
  std::string Prefix;                   // bytes before the header
  std::string Version = "1.4";
  std::map<int, std::string> Objects;  // number -> text between "obj" and "endobj"
  std::map<int, int> Free;             // number -> generation of its free entry
  std::string Trailer = "/Root 1 0 R";  // trailer entries besides Size
  std::string ExtraXref;               // more subsections, after the first

  std::string Build() const {
    PdfBuilder b(Prefix + "%PDF-" + Version + "\n%\xE2\xE3\xCF\xD3\n");
    for (const auto& [num, body] : Objects) b.Obj(num, body);
    const int highest = std::max(Objects.empty() ? 0 : Objects.rbegin()->first,
                                 Free.empty() ? 0 : Free.rbegin()->first);
    for (int n = 1; n <= highest; ++n)
      if (!Objects.contains(n)) b.Free(n, Free.contains(n) ? Free.at(n) : 1);
    const int64_t start = b.Size();
    b.Raw(b.Table() + ExtraXref + "trailer\n<< /Size " + std::to_string(b.MaxNum() + 1) + " " + Trailer + " >>\n");
    b.End(start);
    return b.Text();
  }
};

// A catalog, a page tree whose /Count is the given text, and an information
// dictionary: objects 1 to 3.
inline TTestPdf SimplePdf(const std::string& count = "1") {
  TTestPdf pdf;
  pdf.Objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
  pdf.Objects[2] = "<< /Type /Pages /Kids [] /Count " + count + " >>";
  pdf.Objects[3] = "<< /Title (Old Title) /Author (Someone) >>";
  pdf.Trailer = "/Root 1 0 R /Info 3 0 R";
  return pdf;
}

// A file whose objects are listed by a cross-reference stream numbered one
// above the highest object; compressed gives number -> (object stream,
// index).
inline std::string BuildWithXRefStream(const std::map<int, std::string>& objects,
                                       const std::map<int, std::pair<int, int>>& compressed,
                                       const std::string& dictExtra) {
  PdfBuilder b("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n");
  for (const auto& [num, body] : objects) b.Obj(num, body);
  const int highest = std::max(objects.empty() ? 0 : objects.rbegin()->first,
                               compressed.empty() ? 0 : compressed.rbegin()->first);
  return b.WithXRefStream(highest + 1, dictExtra, compressed);
}

}  // namespace quarvel::pdf::test
