// Reading objects in place: stream data against a wrong or unusable
// Length, members of object streams, the object cache, and tables that
// name huge object numbers.
#include <gtest/gtest.h>

#include "tests/direct/direct_test_util.h"

namespace quarvel::pdf {
namespace {

namespace fs = std::filesystem;
using test::BuildWithXRefStream;
using test::ObjectStream;
using test::SimplePdf;
using test::TScratchDir;
using test::TTestPdf;

// Builds files with awkward lengths, offsets, object streams and table entries, then asks the
// reader for objects by number and compares what comes back. Each test writes its bytes to a
// scratch folder, opens them with TSmartPDFLink and checks Okay before it uses Reader or Document.
// GetObject is used for contents and GetCachedObject for the identity of cached objects. Where the
// builder cannot produce the damage itself, the test edits the finished text and must keep the
// remaining offsets right.
TEST(DirectRead, StreamDataAgainstItsLength) {
  const std::string data = "ABCDEFGH";
  struct TCase {
    const char* Name;
    std::string Length;
    std::string Tail;  // what follows the data
    std::string Expected;  // "-" for no stream
  };
  // After the eight data bytes the line end is at 8 and "endstream" starts at 9. A Length of 6
  // gives everything up to the keyword, line end included, so nine bytes; 11 points into the
  // keyword and gives the eight data bytes.
  const TCase cases[] = {
      {"exact", "8", "\nendstream", data},
      {"two short", "6", "\nendstream", data + "\n"},
      {"slightly long", "11", "\nendstream", data},
      {"far too long", "100000", "\nendstream", data},
      {"indirect", "5 0 R", "\nendstream", data},
      {"names itself", "4 0 R", "\nendstream", data},
      {"cycle through another stream", "6 0 R", "\nendstream", data},
      {"not a number", "(eight)", "\r\nendstream", data},
      {"no endstream", "8", "\nfoo", "-"},
  };
  TScratchDir dir;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestPdf pdf = SimplePdf();
    pdf.Objects[4] = "<< /Length " + c.Length + " >>\nstream\n" + data + c.Tail;
    pdf.Objects[5] = "8";
    // Its Length names stream 4. In the case "6 0 R" the two lengths refer to each other, so
    // working out either one must not go round forever.
    pdf.Objects[6] = "<< /Length 4 0 R >>\nstream\nxyz\nendstream";
    TSmartPDFLink link(dir.Write("stream.pdf", pdf.Build()), true, u"");
    ASSERT_TRUE(link.Okay());
    TPDFStructure scratch;
    // Both forms of GetObject, without and with a structure of the caller's, must treat the Length
    // alike.
    for (TPDFObject* obj : {link.Reader()->GetObject(4), link.Reader()->GetObject(4, &scratch)}) {
      const auto* stream = PDFCast<TPDFStream>(obj);
      if (c.Expected == "-") {
        // Without "endstream" the object is still readable, but as its dictionary alone.
        EXPECT_NE(PDFCast<TPDFDictionary>(obj), nullptr);
      } else {
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->GetStream(), c.Expected);
      }
    }
    // A Length that refers to a stream is no number in any case, so the data must be found by its
    // end.
    EXPECT_EQ(PDFCast<TPDFStream>(link.Reader()->GetObject(6))->GetStream(), "xyz");
  }
}

TEST(DirectRead, AnOffsetOnThePrecedingTailStillFindsTheObject) {
  TTestPdf pdf = SimplePdf();
  pdf.Objects[4] = "(four)";
  std::string bytes = pdf.Build();
  // Entry 4 points 7 bytes early, at the "endobj" line of object 3.
  const size_t at = bytes.find("4 0 obj");
  char entry[21];
  std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", at);
  char early[21];
  std::snprintf(early, sizeof early, "%010zu 00000 n \n", at - 7);
  // Both entries are 20 bytes, so the replacement moves nothing and the startxref offset stays
  // right.
  bytes.replace(bytes.find(entry), 20, early);
  TScratchDir dir;
  TSmartPDFLink link(dir.Write("tail.pdf", bytes), true, u"");
  ASSERT_TRUE(link.Okay());
  const auto* str = PDFCast<TPDFString>(link.Reader()->GetObject(4));
  ASSERT_NE(str, nullptr);
  EXPECT_EQ(str->AsString(), "four");
}

TEST(DirectRead, MembersOfObjectStreams) {
  const std::map<int, std::string> objects = {
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {10, ObjectStream(2, {"<< /Type /Pages /Count 4 >>", "(member three)", "[ 1 2 3 ]"})},
  };
  // Object 5 claims index 7 of a stream that has three members.
  const std::map<int, std::pair<int, int>> compressed = {{2, {10, 0}}, {3, {10, 1}}, {4, {10, 2}}, {5, {10, 7}}};
  TScratchDir dir;
  TSmartPDFLink link(dir.Write("objstm.pdf", BuildWithXRefStream(objects, compressed, "/Root 1 0 R")), true, u"");
  ASSERT_TRUE(link.Okay());
  TSmartPDFReader& reader = *link.Reader();
  EXPECT_EQ(link.Document()->PageCount(), 4);
  EXPECT_TRUE(reader.IsCompact(3));
  // Object 3 has index 1, stored in the field where an ordinary entry keeps its generation. It
  // must not be reported as one.
  EXPECT_EQ(reader.GetGenNum(3), 0);
  EXPECT_EQ(PDFCast<TPDFString>(reader.GetObject(3))->AsString(), "member three");
  EXPECT_EQ(reader.GetObject(4)->Output(), "[ 1 2 3 ]");
  EXPECT_EQ(reader.GetObject(5), nullptr);  // index beyond the stream
}

TEST(DirectRead, TheCacheKeepsAHundredObjects) {
  TTestPdf pdf = SimplePdf();
  for (int n = 4; n <= 150; ++n) pdf.Objects[n] = "[ " + std::to_string(n) + " ]";
  TScratchDir dir;
  TSmartPDFLink link(dir.Write("many.pdf", pdf.Build()), true, u"");
  ASSERT_TRUE(link.Okay());
  TSmartPDFReader& reader = *link.Reader();
  TPDFObject* first = reader.GetCachedObject(4);
  EXPECT_EQ(reader.GetCachedObject(4), first);
  // These are 146 other objects, more than the cache holds, so object 4 has to be dropped.
  for (int n = 5; n <= 150; ++n) reader.GetCachedObject(n);
  TPDFObject* again = reader.GetCachedObject(4);
  // The first object is still alive, so a newly read one cannot happen to get the same address.
  EXPECT_NE(again, first);
  EXPECT_EQ(again->Output(), first->Output());  // the dropped one is still alive
}

TEST(DirectRead, HugeObjectNumbersCostNoMemory) {
  TTestPdf pdf = SimplePdf("2");
  pdf.Objects[4] = "(far away)";
  std::string bytes = pdf.Build();
  char entry[21];
  std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", bytes.find("4 0 obj"));
  // Two more subsections of one entry each, both pointing at the text of object 4.
  const std::string extra = std::string("8000000 1\n") + entry + "9000000 1\n" + entry;
  // Inserted after the entries of the first subsection, so neither the objects nor the start of
  // the table move.
  bytes.insert(bytes.find("trailer"), extra);
  bytes.replace(bytes.find("/Size 5"), 7, "/Size 2000000000");
  // The 10 skips "startxref\n", and the oversized count replaces everything to the end of the
  // text. Searching for "xref\n0 5" avoids a match inside the word "startxref".
  bytes.replace(bytes.find("startxref\n") + 10, bytes.size(),
                std::to_string(bytes.find("xref\n0 5")) + "\n%%EOF\n");
  TScratchDir dir;
  TSmartPDFLink link(dir.Write("forged.pdf", bytes), true, u"");
  ASSERT_TRUE(link.Okay());
  TSmartPDFReader& reader = *link.Reader();
  EXPECT_EQ(reader.GetObjectCount(), 8000000);  // 9,000,000 is beyond the limit
  // Entries 0 to 4 and 8000000 make six; the numbers between them take no entry, so 7999999 gives
  // null.
  EXPECT_LE(reader.EntryCount(), 6u);
  EXPECT_EQ(PDFCast<TPDFString>(reader.GetObject(8000000))->AsString(), "far away");
  EXPECT_EQ(reader.GetObject(7999999), nullptr);
  EXPECT_EQ(link.Document()->PageCount(), 2);

  // A cross-reference stream claiming two billion entries holds what its
  // data holds.
  const std::string stream = BuildWithXRefStream({{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "<< /Count 1 >>"}},
                                                 {}, "/Root 1 0 R /Index [0 2000000000]");
  TSmartPDFLink streamLink(dir.Write("size.pdf", stream), true, u"");
  ASSERT_TRUE(streamLink.Okay());
  // The data holds entries 0 to 3, the last being the cross-reference stream itself, numbered one
  // above object 2.
  EXPECT_LE(streamLink.Reader()->GetObjectCount(), 3);
}

TEST(DirectRead, FreeEntriesKeepTheirGeneration) {
  TTestPdf pdf = SimplePdf();
  pdf.Objects[6] = "(six)";
  pdf.Free[5] = 7;
  TScratchDir dir;
  TSmartPDFLink link(dir.Write("free.pdf", pdf.Build()), true, u"");
  ASSERT_TRUE(link.Okay());
  EXPECT_EQ(link.Reader()->GetObject(5), nullptr);
  EXPECT_EQ(link.Reader()->GetGenNum(5), 7);
  // The count is the highest number and not how many objects exist: only 1, 2, 3 and 6 are
  // written, and 4 and 5 are free.
  EXPECT_EQ(link.Reader()->GetObjectCount(), 6);
}

}  // namespace
}  // namespace quarvel::pdf
