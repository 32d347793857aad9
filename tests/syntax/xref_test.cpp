// Cross-reference reading: startxref, classic tables, streams, chains.
#include <gtest/gtest.h>

#include <sstream>

#include "pdf/syntax/filters.h"
#include "pdf/syntax/syntax.h"
#include "tests/syntax/xref_test_util.h"

namespace quarvel::pdf {
namespace {

using xreftest::ReadChain;
using xreftest::Reports;
using test::PdfBuilder;
constexpr auto Entry = &PdfBuilder::Entry;

TEST(FindXRefPos, ReadsTheLastNumberBeforeTheLastEOF) {
  const struct {
    std::string tail;
    int64_t expected;
  } cases[] = {
      {"startxref\n1234\n%%EOF\n", 1234},
      {"startxref 1234%%EOF", 1234},
      {"startxref\r\n12\r\n34\r\n%%EOF", 34},
      {"startxref\n99 % comment\n   \n%%EOF\n", 99},
      {"startxref\n7\n%%EOF\n" + std::string(3000, ' ') + "startxref\n8\n%%EOF\n" + std::string(2000, '\n'), 8},
      {"startxref\nabc\n%%EOF", 0},
      {"startxref\n1234\n", 0},
      {"xref 1234\n%%EOF", 0},
  };
  for (const auto& c : cases) {
    const std::string file = "%PDF-1.4\n" + c.tail;
    TPDFXRefReader reader(file);
    EXPECT_EQ(reader.FindXRefPos(), c.expected) << c.tail.substr(0, 40);
    std::istringstream stream(file);
    TPDFXRefReader fromStream(stream);
    EXPECT_EQ(fromStream.FindXRefPos(), c.expected) << c.tail.substr(0, 40);
  }
}

TEST(XRefTable, LineEndsOfEveryKindReadAlike) {
  for (const std::string eol : {"\r\n", " \n", " \r", "\n"}) {
    PdfBuilder pdf("%PDF-1.7\n");
    pdf.Obj(1, "<</Type/Catalog/Pages 2 0 R>>");
    pdf.Obj(2, "<</Type/Pages/Kids[]/Count 0>>");
    const int64_t xref = pdf.Size();
    pdf.Raw("xref\n0 3\n" + Entry(0, 65535, 'f', eol) + Entry(pdf.Offset(1), 0, 'n', eol) +
                Entry(pdf.Offset(2), 0, 'n', eol) + "trailer\n<</Size 3/Root 1 0 R>>\n");
    pdf.End(xref);

    for (const bool fromStream : {false, true}) {
      Reports r;
      EXPECT_TRUE(ReadChain(pdf.Text(), -1, fromStream, r));
      const std::vector<std::string> expected = {"0 0 65535 f", "1 " + std::to_string(pdf.Offset(1)) + " 0 n",
                                                 "2 " + std::to_string(pdf.Offset(2)) + " 0 n"};
      EXPECT_EQ(r.items, expected) << ::testing::PrintToString(eol) << fromStream;
      EXPECT_EQ(r.trailers, std::vector<std::string>{"<<\n/Size 3\n/Root 1 0 R\n>>\n"});
      EXPECT_EQ(r.reads, std::vector<int64_t>{xref});
    }
  }
}

TEST(XRefTable, SubsectionsRenumberingAndTrailerRightAfterAShortEntry) {
  PdfBuilder pdf("%PDF-1.7\n");
  pdf.Obj(1, "1");
  pdf.Obj(5, "5");
  const int64_t xref = pdf.Size();
  // A first subsection "1 2" that starts with the free-list head is really
  // "0 2"; the last subsection's single LF-ended entry is followed by
  // "trailer" within a few bytes of its header.
  pdf.Raw("xref\n1 2\n" + Entry(0, 65535, 'f', "\r\n") + Entry(pdf.Offset(1), 0, 'n', "\r\n") + "5 1\n" +
              Entry(pdf.Offset(5), 2, 'n', "\n") + "trailer<</Size 6>>\n");
  pdf.End(xref);
  TPDFXRefReader reader(pdf.Text());
  Reports r;
  r.Attach(reader);
  EXPECT_TRUE(reader.ReadXRef(xref));
  const std::vector<std::string> expected = {"0 0 65535 f", "1 " + std::to_string(pdf.Offset(1)) + " 0 n",
                                             "5 " + std::to_string(pdf.Offset(5)) + " 2 n"};
  EXPECT_EQ(r.items, expected);
  EXPECT_EQ(reader.SubsectionCount(), 2);
}

TEST(XRefTable, PositionInBlankLinesBeforeTheKeywordStillFindsIt) {
  PdfBuilder pdf("%PDF-1.7\n");
  pdf.Obj(1, "1");
  const int64_t blank = pdf.Size();
  pdf.Raw(std::string(100, '\n') + "\r\n\r\nxref\n0 2\n" + Entry(0, 65535, 'f', "\r\n") +
              Entry(pdf.Offset(1), 0, 'n', "\r\n") + "trailer\n<</Size 2>>\n");
  pdf.End(blank);
  TPDFXRefReader reader(pdf.Text());
  Reports r;
  r.Attach(reader);
  EXPECT_TRUE(reader.ReadXRef(reader.FindXRefPos()));
  EXPECT_EQ(r.items.size(), 2u);
}

TEST(XRefTable, PrevChainOlderSectionsFollowAndLoopsEnd) {
  PdfBuilder pdf("%PDF-1.7\n");
  pdf.Obj(1, "(old)");
  const int64_t older = pdf.Size();
  pdf.Raw("xref\n0 2\n" + Entry(0, 65535, 'f', "\r\n") + Entry(pdf.Offset(1), 0, 'n', "\r\n") +
              "trailer\n<</Size 2 /Prev NEWER>>\n");
  pdf.Obj(1, "(new)");
  const int64_t newer = pdf.Size();
  pdf.Raw("xref\n1 1\n" + Entry(pdf.Offset(1), 0, 'n', "\r\n") + "trailer\n<</Size 2 /Prev " +
              std::to_string(older) + ">>\n");
  pdf.End(newer);

  // A clean chain first: the older section's Prev ends it.
  std::string clean = pdf.Text();
  clean.replace(clean.find("/Prev NEWER"), 11, "/Prev 0    ");
  {
    TPDFXRefReader reader(clean);
    Reports r;
    r.Attach(reader);
    EXPECT_TRUE(reader.ReadXRef(newer));
    EXPECT_EQ(r.items.front(), "1 " + std::to_string(pdf.Offset(1)) + " 0 n");  // newest first
    EXPECT_EQ(r.reads, (std::vector<int64_t>{newer, older}));
    EXPECT_EQ(reader.PrevCount(), 1);
  }
  // Then the older section points back at the newer one.
  std::string loop = pdf.Text();
  const std::string target = std::to_string(newer);
  loop.replace(loop.find("/Prev NEWER"), 11, "/Prev " + target + std::string(5 - target.size(), ' '));
  TPDFXRefReader reader(loop);
  Reports r;
  r.Attach(reader);
  EXPECT_FALSE(reader.ReadXRef(newer));
  EXPECT_EQ(r.reads, (std::vector<int64_t>{newer, older}));  // the loop is seen, not read again
  EXPECT_EQ(r.trailers.size(), 2u);
}

TEST(XRefTable, LongPrevChainEndsAtTheSectionLimit) {
  std::string text = "%PDF-1.4\n";
  int64_t prev = 0;
  for (int i = 0; i < 50000; ++i) {
    const auto pos = static_cast<int64_t>(text.size());
    text += "xref\n0 1\n0000000000 65535 f\r\ntrailer\n<</Size 1/Prev " + std::to_string(prev) + ">>\n";
    prev = pos;
  }
  TPDFXRefReader reader(text);
  diag::TDiagnostics warnings;
  reader.SetDiagnostics(&warnings);
  int64_t reads = 0;
  reader.SetOnXRefRead([&](int64_t pos) { reads += pos >= 0; });
  EXPECT_FALSE(reader.ReadXRef(prev));
  EXPECT_EQ(reads, limits::kMaxXrefSections);
  EXPECT_EQ(reader.SectionsRead(), limits::kMaxXrefSections);
  EXPECT_EQ(warnings.LimitTrips("MaxXrefSections"), 1u);
  // Each section read costs about its own bytes: the reader never searches
  // far beyond the section it reads. The sections read are a fifth of the
  // file, so even twice their bytes stays below the file's size.
  EXPECT_LT(reader.BytesScanned(), static_cast<int64_t>(text.size()));
  EXPECT_GT(reader.BytesScanned(), 0);
}

// Cross-reference stream data: entries of widths W, rows of the PNG "Up"
// predictor (type byte 2), Flate-compressed.
std::string PredictedFlateRows(const std::vector<std::string>& rows) {
  std::string raw;
  std::string previous(rows.front().size(), '\0');
  for (const std::string& row : rows) {
    raw += '\x02';
    for (size_t i = 0; i < row.size(); ++i) raw += static_cast<char>(row[i] - previous[i]);
    previous = row;
  }
  return filters::DeflateData(raw);
}

std::string Entry121(int type, int64_t field2, int field3) {
  return {static_cast<char>(type), static_cast<char>(field2 >> 8), static_cast<char>(field2 & 0xFF),
          static_cast<char>(field3)};
}

TEST(XRefStream, WidthsIndexSubsectionsAndPredictedFlateData) {
  PdfBuilder pdf("%PDF-1.7\n");
  pdf.Obj(1, "<</Type/Catalog>>");
  pdf.Obj(3, "<</Type/ObjStm/N 2/First 8/Length 0>>stream\n\nendstream");
  const int64_t xref = pdf.Size();
  // Objects 0-1 and 3-7: free, in-file, object stream members, an unknown
  // type, and the stream itself.
  const std::string data = PredictedFlateRows({
      Entry121(0, 0, 255), Entry121(1, pdf.Offset(1), 0), Entry121(1, pdf.Offset(3), 0), Entry121(2, 3, 0),
      Entry121(2, 3, 1), Entry121(7, 9, 9), Entry121(1, xref, 0),
  });
  pdf.Raw("7 0 obj\n<</Type/XRef/Size 8/W[1 2 1]/Index[0 2 3 5]/Filter/FlateDecode"
              "/DecodeParms<</Predictor 12/Columns 4>>/Length " +
              std::to_string(data.size()) + ">>\nstream\r\n" + data + "\r\nendstream\nendobj\n");
  pdf.End(xref);

  Reports r;
  EXPECT_TRUE(ReadChain(pdf.Text(), -1, true, r));
  const std::vector<std::string> expected = {
      "0 0 255 f", "1 " + std::to_string(pdf.Offset(1)) + " 0 n", "3 " + std::to_string(pdf.Offset(3)) + " 0 n",
      "4 3 0 c",   "5 3 1 c",
      "6 0 0  ",   "7 " + std::to_string(xref) + " 0 n",
  };
  EXPECT_EQ(r.items, expected);
  ASSERT_EQ(r.trailers.size(), 1u);
  EXPECT_NE(r.trailers[0].find("/Type /XRef"), std::string::npos);
}

TEST(XRefStream, RefusesWidthsAndCountsThatCannotBeData) {
  for (const std::string w : {"[0 0 0]", "[9 1 1]", "[1 -2 1]", "[1 2]"}) {
    PdfBuilder pdf("%PDF-1.7\n");
    const int64_t xref = pdf.Size();
    pdf.Raw("1 0 obj\n<</Type/XRef/Size 2000000000/W" + w + "/Length 4>>stream\n\x01\x00\x10\x00\nendstream\n");
    pdf.End(xref);
    TPDFXRefReader reader(pdf.Text());
    Reports r;
    r.Attach(reader);
    EXPECT_TRUE(reader.ReadXRef(xref)) << w;  // the dictionary still counts as the trailer
    EXPECT_TRUE(r.items.empty()) << w;
    EXPECT_EQ(r.trailers.size(), 1u) << w;
  }
  // Index counts reaching past the largest object number are cut there.
  PdfBuilder pdf("%PDF-1.7\n");
  const int64_t xref = pdf.Size();
  pdf.Raw("1 0 obj\n<</Type/XRef/Size 5/W[1 1 0]/Index[8388606 100 -5 2]/Length 6>>stream\n"
              "\x01\x05\x01\x06\x01\x07\nendstream\n");
  TPDFXRefReader reader(pdf.Text());
  Reports r;
  r.Attach(reader);
  EXPECT_TRUE(reader.ReadXRef(xref));
  EXPECT_EQ(r.items, (std::vector<std::string>{"8388606 5 0 n", "8388607 6 0 n", "0 7 0 n"}));
}

TEST(XRefStream, HybridFileReportsTableBeforeStreamBeforePrev) {
  PdfBuilder pdf("%PDF-1.7\n");
  pdf.Obj(1, "(v1)");
  const int64_t older = pdf.Size();
  pdf.Raw("xref\n0 2\n" + Entry(0, 65535, 'f', "\r\n") + Entry(pdf.Offset(1), 0, 'n', "\r\n") +
              "trailer\n<</Size 2>>\n");
  pdf.Obj(2, "(only in the stream)");
  const int64_t stream = pdf.Size();
  const std::string data = Entry121(1, pdf.Offset(2), 0) + Entry121(1, 1, 0);
  pdf.Raw("4 0 obj\n<</Type/XRef/Size 4/W[1 2 1]/Index[2 2]/Length 8>>stream\n" + data + "\nendstream\nendobj\n");
  const int64_t table = pdf.Size();
  pdf.Raw("xref\n0 1\n" + Entry(0, 65535, 'f', "\r\n") + "3 1\n" + Entry(pdf.Offset(1), 0, 'n', "\r\n") +
              "trailer\n<</Size 4/XRefStm " + std::to_string(stream) + "/Prev " + std::to_string(older) + ">>\n");
  pdf.End(table);

  TPDFXRefReader reader(pdf.Text());
  Reports r;
  r.Attach(reader);
  EXPECT_TRUE(reader.ReadXRef(reader.FindXRefPos()));
  EXPECT_TRUE(reader.IsHybrid());
  Reports fromStream;
  EXPECT_TRUE(ReadChain(pdf.Text(), -1, true, fromStream));
  EXPECT_EQ(fromStream.items, r.items);
  EXPECT_EQ(r.reads, (std::vector<int64_t>{table, stream, older}));
  EXPECT_EQ(r.order, (std::vector<std::string>{"i", "t", "i", "t", "i", "t"}));
  EXPECT_EQ(r.items[1], "3 " + std::to_string(pdf.Offset(1)) + " 0 n");
  EXPECT_EQ(r.items[2], "2 " + std::to_string(pdf.Offset(2)) + " 0 n");
}

TEST(XRefStream, UpdateWhoseStreamAndTableNameTheSameOlderSectionReadsToTheEnd) {
  // An update of a hybrid file: an empty table "0 0 " whose XRefStm and
  // Prev both lead to the same older table, itself with a subsection
  // header that ends in a blank.
  PdfBuilder pdf("%PDF-1.7\n");
  pdf.Obj(1, "(v1)");
  const int64_t oldest = pdf.Size();
  pdf.Raw("xref\n0 2\n" + Entry(0, 65535, 'f', "\r\n") + Entry(pdf.Offset(1), 0, 'n', "\r\n") +
          "trailer\n<</Size 2>>\n");
  pdf.Obj(2, "(v2)");
  const int64_t older = pdf.Size();
  pdf.Raw("xref\n2 1 \n" + Entry(pdf.Offset(2), 0, 'n', "\r\n") + "trailer\n<</Size 3/Prev " +
          std::to_string(oldest) + ">>\n");
  const int64_t stream = pdf.Size();
  const std::string data = Entry121(1, 1, 0);
  pdf.Raw("4 0 obj\n<</Type/XRef/Size 5/W[1 2 1]/Index[3 1]/Prev " + std::to_string(older) +
          "/Length 4>>stream\n" + data + "\nendstream\nendobj\n");
  const int64_t table = pdf.Size();
  pdf.Raw("xref\n0 0 \ntrailer\n<</Size 5/Prev " + std::to_string(older) + "/XRefStm " +
          std::to_string(stream) + ">>\n");
  pdf.End(table);

  TPDFXRefReader reader(pdf.Text());
  Reports r;
  r.Attach(reader);
  EXPECT_TRUE(reader.ReadXRef(reader.FindXRefPos()));
  // Each section is read once, the stream's chain first.
  EXPECT_EQ(r.reads, (std::vector<int64_t>{table, stream, older, oldest}));
  EXPECT_NE(std::find(r.items.begin(), r.items.end(), "2 " + std::to_string(pdf.Offset(2)) + " 0 n"),
            r.items.end());
}

TEST(XRefTable, LongTrailerReadsWholeThroughAStream) {
  // Entries after a long string or a long run of white space must survive
  // reading the file in blocks, whichever byte a block ends on.
  for (const std::string& filler : {"/Pad (" + std::string(6000, 'x') + ")", std::string(6000, ' ')}) {
    PdfBuilder pdf("%PDF-1.7\n");
    pdf.Obj(1, "(v1)");
    const int64_t older = pdf.Size();
    pdf.Raw("xref\n0 2\n" + Entry(0, 65535, 'f', "\r\n") + Entry(pdf.Offset(1), 0, 'n', "\r\n") +
                "trailer\n<</Size 2>>\n");
    const int64_t newer = pdf.Size();
    pdf.Raw("xref\n0 1\n" + Entry(0, 65535, 'f', "\r\n") + "trailer\n<</Size 2 " + filler + " /Prev " +
                std::to_string(older) + ">>\n");
    pdf.End(newer);

    Reports memory, streamed;
    EXPECT_TRUE(ReadChain(pdf.Text(), -1, false, memory));
    EXPECT_TRUE(ReadChain(pdf.Text(), -1, true, streamed));
    EXPECT_EQ(memory.reads, (std::vector<int64_t>{newer, older}));
    EXPECT_EQ(streamed.reads, memory.reads);
    EXPECT_EQ(streamed.trailers, memory.trailers);
  }
}

TEST(XRefReader, UnreadablePositionsFailAndReportNegated) {
  PdfBuilder pdf("%PDF-1.7\n");
  pdf.Obj(1, "1");
  TPDFXRefReader reader(pdf.Text());
  Reports r;
  r.Attach(reader);
  EXPECT_FALSE(reader.ReadXRef(3));  // "PDF-1.7": neither table nor stream
  EXPECT_FALSE(reader.ReadXRef(1 << 30));
  EXPECT_EQ(r.reads, (std::vector<int64_t>{3, -3, 1 << 30, -(1 << 30)}));
  // An object that is not a cross-reference stream.
  EXPECT_FALSE(reader.ReadXRef(pdf.Offset(1)));
  EXPECT_TRUE(r.items.empty());
}

TEST(RawScan, FindsEveryObjectAndTheBalancedTrailer) {
  PdfBuilder pdf("%PDF-1.7\n");
  pdf.Obj(1, "<</Type/Catalog>>");
  pdf.Obj(10, "(obj in a string)");
  pdf.Raw("12 0 objx 7 ob 3 obj\n");  // noise that is not a header
  pdf.Obj(2, "<</A 1>>");
  pdf.Raw("trailer\n<</Size 3\n/Info<</Title(a >> b)>>\n/ID[<01><02>]>>\nstartxref\n999999\n%%EOF\n");
  TKexRawAnalyser scan;
  std::istringstream input(pdf.Text());
  scan.LoadFromStream(input);
  ASSERT_EQ(scan.GetObjectCount(), 4);
  const int32_t numbers[] = {1, 10, 12, 2};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(scan.GetObjNum(i), numbers[i]);
  EXPECT_EQ(scan.GetLocation(1), pdf.Offset(10));  // "endobj" LF "10 0 obj": at the "1"
  EXPECT_EQ(scan.GetLocation(3), pdf.Offset(2));
  EXPECT_EQ(scan.GetObjNum(4), 0);
  EXPECT_EQ(scan.GetTrailer(), "<</Size 3\n/Info<</Title(a >> b)>>\n/ID[<01><02>]>>");

  // What a reader makes of it with no usable offsets: the repair data.
  TPDFXRefReader reader(pdf.Text());
  EXPECT_FALSE(reader.ReadXRef(reader.FindXRefPos()));
  TPDFStructure s;
  EXPECT_EQ(PDFCast<TPDFDictionary>(s.Decode(scan.GetTrailer()))->IntValue("Size", 0), 3);
}

TEST(RawScan, HeaderShapes) {
  const struct {
    std::string text;
    int count;
  } cases[] = {
      {"1 0 obj", 1},             // at the very start of the file
      {"x1 0 obj", 0},            // digits must follow white space
      {"\n1 0obj", 0},            // white space before "obj"
      {"\n1 99999 obj", 0},       // generation beyond five digits' range
      {"\n99999999 0 obj", 0},    // object number beyond the largest
      {"\n 7 \r\n 0 \t obj", 1},  // any white space between the parts
      {"\n5" + std::string(48, ' ') + "0 obj", 0},  // the number lies outside the window
  };
  for (const auto& c : cases) {
    TKexRawAnalyser scan;
    scan.Load(c.text);
    EXPECT_EQ(scan.GetObjectCount(), c.count) << c.text;
    EXPECT_EQ(scan.GetTrailer(), "");
  }
}

}  // namespace
}  // namespace quarvel::pdf
