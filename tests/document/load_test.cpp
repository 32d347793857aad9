// Opening documents: headers, damaged and repaired cross-reference data,
// newest entries winning, linearization.
#include <gtest/gtest.h>

#include "tests/document/document_test_util.h"

namespace quarvel::pdf {
namespace {

using test::FlatDocument;
using test::FlatTrailer;
using test::PdfBuilder;

// One damaged or intact file and what loading it must give. The page count is also the digit
// expected in the title, so it has to stay below 10.
struct LoadCase {
  const char* name;
  std::string file;
  int pages;
  bool repaired;
};

TEST(Load, DamagedFilesStillOpenWithTheirPages) {
  const PdfBuilder doc = FlatDocument(3);
  const std::string good = doc.WithTable(FlatTrailer(3));
  // A startxref that points nowhere, and the whole table missing.
  std::string badStart = good;
  // The 10 is the length of "startxref\n", so the first digit of the table's offset becomes 9 and
  // the number no longer leads to the table.
  badStart.replace(badStart.rfind("startxref\n") + 10, 1, "9");
  // With neither an xref table nor a startxref, the objects can be found only by scanning the
  // file; the trailer still names the catalog and the Info dictionary.
  const std::string noTable = doc.Text() + "trailer\n<<" + FlatTrailer(3) + ">>\n%%EOF\n";
  // The trailer cut off after its first entries.
  std::string truncated = good.substr(0, good.find(">>\nstartxref"));
  // Table entries far off (not the few bytes a header search covers).
  const std::string offsetsWrong = doc.WithTable(FlatTrailer(3), [](int, int64_t off) { return off + 40; });
  // A Prev that points back at the same section.
  std::string prevLoop = good;
  const std::string start = prevLoop.substr(prevLoop.rfind("startxref\n") + 10);
  // The text up to the line break is the table's own offset, so Prev names the section it stands
  // in. The insertion lies behind the objects and the table, and their offsets stay right.
  prevLoop.replace(prevLoop.find("/Size"), 5, "/Prev " + start.substr(0, start.find('\n')) + " /Size");

  PdfBuilder streams = FlatDocument(2);
  const std::string data = "BT /F1 12 Tf (hi) Tj ET";
  const std::string noLength = "";
  const std::string tooLong = "/Length 500";
  const std::string selfRef = "/Length 6 0 R";
  // Stream 6 has no Length, stream 7 claims 500 bytes where there are 24, and stream 8 takes its
  // Length from object 6, which is a stream and not a number.
  streams.Stream(6, "", data, &noLength).Stream(7, "", data, &tooLong).Stream(8, "", data, &selfRef);

  // The flag means a rebuild of the whole cross-reference. Wrong entry offsets and stream lengths
  // are put right object by object and must leave it false.
  const LoadCase cases[] = {
      {"intact", good, 3, false},
      {"startxref broken", badStart, 3, true},
      {"no table", noTable, 3, true},
      {"trailer truncated", truncated, 3, true},
      {"offsets wrong", offsetsWrong, 3, false},
      {"prev loop", prevLoop, 3, true},
      {"junk before header", std::string(300, 'j') + good, 3, true},
      {"much junk before header", std::string(3000, 'x') + "\n" + good, 3, false},
      {"stream lengths", streams.WithTable(FlatTrailer(2)), 2, false},
  };
  for (const LoadCase& c : cases) {
    TPDFDocument d;
    ASSERT_EQ(d.LoadFromString(c.file), kLoadOK) << c.name;
    EXPECT_EQ(d.GetPageCount(), c.pages) << c.name;
    EXPECT_EQ(d.IsRepaired(), c.repaired) << c.name;
    // A file of 3 pages must have the title "Pages 3". Reading it needs the trailer's Info entry,
    // so this also shows that the trailer survived the repair.
    EXPECT_EQ(d.GetInfo("Title"), u"Pages " + std::u16string(1, char16_t('0' + c.pages))) << c.name;
  }
}

// A table whose entries break off: the objects after the break are found
// by a scan, so the last page and the Info dictionary are still there, and
// a save writes them.
TEST(Load, ObjectsBeyondABreakInTheTableAreFound) {
  const PdfBuilder doc = FlatDocument(3);
  const std::string good = doc.WithTable(FlatTrailer(3));
  // Three pages make objects 1 to 6, and with the free entry 0 the table has 7 entries. An entry
  // is 20 bytes, so object 5's starts 9 + 100 bytes after the table does.
  const size_t table = good.find("xref\n0 7\n");
  ASSERT_NE(table, std::string::npos);
  // Where the entry of object 5 (the third page) starts.
  const size_t entry5 = table + std::string("xref\n0 7\n").size() + 5 * 20;
  struct TCase {
    const char* Name;
    std::string File;
    bool Rebuilt;  // the table ran on past the trailer: the whole file is scanned
  };
  std::string tooShort = good;
  // The new subsection header is as long as the old one, so nothing moves. It announces entries 0
  // to 4, which leaves objects 5 and 6 unlisted although their lines still follow.
  tooShort.replace(table, 9, "xref\n0 5\n");
  // The first three cases insert text before entry 5. That shifts only what follows in the table
  // and the trailer; startxref still leads to the table. The last case puts 8 bytes in place of
  // 20, so the announced count no longer fits the lines.
  const TCase cases[] = {
      {"comment line", std::string(good).insert(entry5, "% written by hand\n"), false},
      {"junk", std::string(good).insert(entry5, "garbage\n"), false},
      {"short line", std::string(good).insert(entry5, "0000000\n"), false},
      {"count too small", tooShort, false},
      {"entry cut short", std::string(good).replace(entry5, 20, "0000000\n"), true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPDFDocument d;
    ASSERT_EQ(d.LoadFromString(c.File), kLoadOK);
    EXPECT_EQ(d.IsRepaired(), c.Rebuilt);
    // The two outcomes exclude each other here: either the missing objects are added to the table
    // that was read, with this warning, or the whole table is rebuilt.
    EXPECT_EQ(d.Diagnostics().Has(diag::TWarningKind::wkObjectUnlisted), !c.Rebuilt);
    EXPECT_EQ(d.GetPageCount(), 3);
    auto* page3 = PDFCast<TPDFDictionary>(d.Resolve(5));
    ASSERT_NE(page3, nullptr);
    EXPECT_EQ(page3->DictType(), "Page");
    EXPECT_EQ(d.GetInfo("Title"), u"Pages 3");
    // The second load checks the saved bytes: an object that was found but left out of the save
    // would be missing here.
    TPDFDocument again;
    ASSERT_EQ(again.LoadFromString(test::SavedText(d)), kLoadOK);
    EXPECT_EQ(again.GetPageCount(), 3);
    EXPECT_NE(again.Resolve(5), nullptr);
    EXPECT_EQ(again.GetInfo("Title"), u"Pages 3");
  }
  // The undamaged table must load without a warning, so the search for unlisted objects may not
  // report anything when the table is complete.
  TPDFDocument intact;
  ASSERT_EQ(intact.LoadFromString(good), kLoadOK);
  EXPECT_TRUE(intact.Diagnostics().Empty());
}

TEST(Load, WithoutAnyTrailerTheCatalogIsFound) {
  PdfBuilder b = FlatDocument(2);
  b.Obj(9, "<</Type /Catalog /Pages 99 0 R>>");  // an older, broken catalog
  const std::string text = b.Text();
  const size_t old = text.find("9 0 obj");
  // The broken catalog first in the file, the good one last.
  const std::string file = "%PDF-1.4\n" + text.substr(old) + text.substr(9, old - 9) + "1 0 obj\n<</Type /Catalog /Pages 2 0 R>>\nendobj\n";
  // The file has no trailer and no table, so nothing names the root. Taking the first catalog met
  // would lead to object 99, which is not in the file, and to no pages.
  TPDFDocument d;
  ASSERT_EQ(d.LoadFromString(file), kLoadOK);
  EXPECT_TRUE(d.IsRepaired());
  EXPECT_EQ(d.GetPageCount(), 2);
}

TEST(Load, StreamDataIsFoundWhateverItsLength) {
  PdfBuilder b = FlatDocument(1);
  const std::string data = "0123456789";
  const std::string none = "";
  const std::string tooLong = "/Length 500";
  const std::string tooShort = "/Length 3";
  const std::string self = "/Length 7 0 R";
  // The data is 10 bytes. The Lengths are missing, 500, a reference to the stream itself, and 3;
  // stream 9 below keeps the builder's own Length for comparison.
  b.Stream(5, "", data, &none).Stream(6, "", data, &tooLong).Stream(7, "", data, &self).Stream(8, "", data, &tooShort);
  b.Stream(9, "", data);
  TPDFDocument d;
  ASSERT_EQ(d.LoadFromString(b.WithTable(FlatTrailer(1))), kLoadOK);
  for (int num : {5, 6, 7, 8, 9}) {
    const auto* stream = PDFCast<TPDFStream>(d.Resolve(num));
    ASSERT_NE(stream, nullptr) << num;
    EXPECT_EQ(stream->GetStream(), data) << num;
    // Resolving must also correct the dictionary, whatever stood there: Length reads 10
    // afterwards. The default of -1 would show a Length that is missing or no number.
    EXPECT_EQ(stream->GetDictionary()->IntValue("Length", -1), 10) << num;
  }
}

TEST(Load, HeaderAndVersion) {
  // The body is intact and the same for every case, so the header alone decides between success
  // and failure. The PostScript style header has 23 bytes instead of 9, which puts all offsets off
  // by 14, startxref's included.
  const std::string body = FlatDocument(1).WithTable(FlatTrailer(1)).substr(9);  // without "%PDF-1.4\n"
  const struct {
    std::string header;
    int result;
    const char* version;
  } cases[] = {
      {"%PDF-1.7\n", kLoadOK, "1.7"},
      {"%PDF-1.4.1\n", kLoadOK, "1.4"},
      {"%!PS-Adobe-3.0 PDF-1.3\n", kLoadOK, "1.3"},
      {"%PDF-x\n", kLoadFailed, ""},
      {"%PDF-.\n", kLoadFailed, ""},
      {"%PDF-1..2\n", kLoadFailed, ""},
      {"hello\n", kLoadFailed, ""},
  };
  for (const auto& c : cases) {
    TPDFDocument d;
    // The body's offsets are off by the header's length difference; the
    // holders find their objects all the same.
    EXPECT_EQ(d.LoadFromString(c.header + body), c.result) << c.header;
    // A version is cut to its first two numbers, "1.4.1" to "1.4", and a failed load leaves it
    // empty.
    EXPECT_EQ(d.GetVersion(), c.version) << c.header;
  }
}

TEST(Load, TableNumberedOneTooHighIsShiftedDown) {
  PdfBuilder b = FlatDocument(2);
  std::string table = b.Table();
  // "0 6" with a free first entry becomes "2 5" without it: object 1's
  // offset now stands for object 2.
  table = "xref\n2 " + std::to_string(b.MaxNum()) + "\n" + table.substr(table.find(" f \n") + 4);
  const std::string file = b.Text() + table + "trailer\n<</Size " + std::to_string(b.MaxNum() + 1) +
                           " /Root 1 0 R>>\nstartxref\n" + std::to_string(b.Size()) + "\n%%EOF\n";
  TPDFDocument d;
  ASSERT_EQ(d.LoadFromString(file), kLoadOK);
  EXPECT_FALSE(d.IsRepaired());
  EXPECT_EQ(d.GetPageCount(), 2);
  ASSERT_NE(d.FindObj(1), nullptr);
  // The first listed offset must end up with object 1. The page count alone would not show that
  // the entries were renumbered.
  EXPECT_EQ(d.FindObj(1)->Position(), b.Offset(1));
}

TEST(Load, NewestDefinitionWins) {
  PdfBuilder b = FlatDocument(1);
  b.Obj(5, "(old)");
  const std::string first = b.WithTable(FlatTrailer(1));
  // An update that redefines object 5 and chains to the first section.
  const int64_t firstTable = b.Size();
  // The update is appended, so its object starts where the first file ends, and its table starts
  // 21 bytes later, after the object's text. Both offsets count from the start of the joined file.
  const int64_t updated = static_cast<int64_t>(first.size());
  const std::string object = "5 0 obj\n(new)\nendobj\n";
  char line[32];
  std::snprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(updated));
  const std::string update = object + "xref\n5 1\n" + line + "trailer\n<</Size 6 /Root 1 0 R /Prev " +
                             std::to_string(firstTable) + ">>\nstartxref\n" +
                             std::to_string(updated + object.size()) + "\n%%EOF\n";
  for (const bool scan : {false, true}) {
    std::string file = first + update;
    // The broken startxref hides both tables and with them the Prev chain. The scan then meets
    // both definitions of object 5, and the later one in the file must win.
    if (scan) file.replace(file.rfind("startxref\n") + 10, 1, "0");  // force the raw scan
    TPDFDocument d;
    ASSERT_EQ(d.LoadFromString(file), kLoadOK);
    EXPECT_EQ(d.IsRepaired(), scan);
    const auto* value = PDFCast<TPDFString>(d.Resolve(5));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->AsString(), "new");
    // One holder a number, whichever way the objects were found.
    int holders = 0;
    // The comparison adds 1 for a match. A holder kept for the old definition as well would make
    // the sum 2.
    for (int i = 0; i < d.GetIndObjCount(); ++i) holders += d.GetIndObj(i)->ObjNum() == 5;
    EXPECT_EQ(holders, 1);
  }
}

TEST(Load, ObjectNumbersBeyondTheLimitAreIgnored) {
  PdfBuilder b = FlatDocument(1);
  // Taken before the object is added, this is the offset at which it will start.
  const int64_t far = b.Size();
  b.Raw("99999999 0 obj\n(far)\nendobj\n");
  char line[32];
  std::snprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(far));
  std::string table = b.Table() + "99999999 1\n" + line;
  const std::string listed = b.Text() + table + "trailer\n<</Size 5 /Root 1 0 R>>\nstartxref\n" +
                             std::to_string(b.Size()) + "\n%%EOF\n";
  const std::string scanned = b.Text() + "trailer\n<</Root 1 0 R>>\n%%EOF\n";
  // The number arrives once through a table entry and once through the scan, and both ways must
  // drop it.
  for (const std::string& file : {listed, scanned}) {
    TPDFDocument d;
    ASSERT_EQ(d.LoadFromString(file), kLoadOK);
    EXPECT_EQ(d.FindObj(99999999), nullptr);
    // New objects are numbered after the highest known one. Had 99999999 been accepted, the next
    // number would be 100000000.
    EXPECT_LT(d.NewObjRef(d.Structure().NewNull())->ObjNum(), 100);
  }
}

TEST(Load, LinearizationDictionaryIsEmptied) {
  PdfBuilder b("%PDF-1.5\n");
  // Written before the catalog, because a linearization dictionary belongs to the first object of
  // a file.
  b.Obj(9, "<</Linearized 1 /L 1234 /O 3 /E 100 /N 1 /T 500>>");
  b.Obj(1, "<</Type /Catalog /Pages 2 0 R>>");
  b.Obj(2, "<</Type /Pages /Count 1 /Kids [3 0 R]>>");
  b.Obj(3, "<</Type /Page /Parent 2 0 R>>");
  TPDFDocument d;
  ASSERT_EQ(d.LoadFromString(b.WithTable("/Root 1 0 R")), kLoadOK);
  EXPECT_TRUE(d.IsLinearized());
  const auto* lin = PDFCast<TPDFDictionary>(d.Resolve(9));
  ASSERT_NE(lin, nullptr);
  // The object stays and resolves to an empty dictionary. The saved file is laid out anew, so
  // offsets and lengths from the old layout must not reach it.
  EXPECT_EQ(lin->GetCount(), 0);
  EXPECT_EQ(test::SavedText(d).find("Linearized"), std::string::npos);
}

TEST(Load, NotAPdf) {
  // An empty file, a header alone, and a header with an object that is no catalog: the last has an
  // object to find but no page tree. After a failed load the page count can still be asked and is
  // 0.
  for (const std::string& file : {std::string(), std::string("%PDF-1.4\n"), std::string("%PDF-1.4\n1 0 obj\n<<>>\nendobj\n")}) {
    TPDFDocument d;
    EXPECT_EQ(d.LoadFromString(file), kLoadFailed);
    EXPECT_EQ(d.GetPageCount(), 0);
  }
  TPDFDocument d;
  EXPECT_EQ(d.LoadFromFile("/nonexistent/file.pdf"), kLoadFailed);
}

}  // namespace
}  // namespace quarvel::pdf
