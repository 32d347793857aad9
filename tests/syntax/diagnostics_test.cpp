// Warnings of the syntax layer's readers: what the parser, the
// cross-reference reader and the repair scan report about damaged input,
// and the warnings list itself (repeats counted, a bounded list).
#include <gtest/gtest.h>

#include <string>

#include "base/diagnostics.h"
#include "pdf/syntax/raw_analyser.h"
#include "pdf/syntax/syntax.h"
#include "tests/syntax/xref_test_util.h"

namespace quarvel::pdf {
namespace {

using diag::TDiagnostics;
using diag::TWarning;
using diag::TWarningKind;

const TWarning* Find(const TDiagnostics& d, TWarningKind kind, std::string_view limit = {}) {
  for (const TWarning& w : d.Warnings()) {
    if (w.Kind == kind && w.Limit == limit) return &w;
  }
  return nullptr;
}

TEST(Diagnostics, RepeatsCountAndTheListStaysBounded) {
  TDiagnostics d;
  d.Warn(TWarningKind::wkObjectUnreadable, 7, 100);
  d.Warn(TWarningKind::wkObjectUnreadable, 7, 200);  // same key: counted, first offset kept
  d.Warn(TWarningKind::wkObjectUnreadable, 8, 300);
  d.LimitHit(limits::kMaxNestingDepth, 7, 50);
  d.LimitHit(limits::kMaxNestingDepth, 9, 60);
  ASSERT_EQ(d.Warnings().size(), 4u);
  EXPECT_EQ(d.Warnings()[0].Count, 2u);
  EXPECT_EQ(d.Warnings()[0].Offset, 100);
  EXPECT_EQ(d.LimitTrips("MaxNestingDepth"), 2u);
  EXPECT_EQ(d.LimitTrips("MaxGeneration"), 0u);
  EXPECT_FALSE(d.HasRepairs());
  EXPECT_EQ(diag::FormatWarning(d.Warnings()[1]), "object-unreadable object=8 offset=300 limit=- count=1");
  EXPECT_EQ(diag::FormatWarning(d.Warnings()[3]),
            "limit-hit object=9 offset=60 limit=MaxNestingDepth count=1");

  // Far more distinct warnings than the list keeps.
  const size_t extra = 50;
  for (size_t i = 0; i < limits::kMaxDiagnostics + extra; ++i) {
    d.Warn(TWarningKind::wkStreamLengthFixed, static_cast<int32_t>(1000 + i), -1);
  }
  ASSERT_EQ(d.Warnings().size(), limits::kMaxDiagnostics.Value);
  const TWarning& last = d.Warnings().back();
  EXPECT_EQ(last.Kind, TWarningKind::wkLimitHit);
  EXPECT_EQ(last.Limit, "MaxDiagnostics");
  // Every warning that found no room is counted on the last entry.
  const size_t kept = limits::kMaxDiagnostics - 1 - 4;
  EXPECT_EQ(last.Count, limits::kMaxDiagnostics + extra - kept);
  // A repeat of a kept warning still counts where it is.
  d.Warn(TWarningKind::wkObjectUnreadable, 7, 1);
  EXPECT_EQ(d.Warnings()[0].Count, 3u);
  EXPECT_EQ(d.Warnings().size(), limits::kMaxDiagnostics.Value);

  // A repair given when the list is full is still known as one.
  EXPECT_FALSE(d.HasRepairs());
  d.Warn(TWarningKind::wkXRefRebuilt, -1, -1);
  EXPECT_TRUE(d.HasRepairs());
  EXPECT_FALSE(d.Has(TWarningKind::wkXRefRebuilt));

  d.Clear();
  EXPECT_TRUE(d.Empty());
  EXPECT_FALSE(d.HasRepairs());
}

TEST(Diagnostics, ParserReportsRepairsAndLimitsAtFilePositions) {
  struct Case {
    std::string text;
    TWarningKind kind;
    std::string_view limit;
    int64_t position;  // in the text; the scope adds the base
  };
  const std::string deep = std::string(300, '[') + "1" + std::string(300, ']');
  const Case cases[] = {
      {"<</A 1 /B [2 3", TWarningKind::wkSyntaxRepaired, {}, 14},
      {"[1 2 <</C 4>>", TWarningKind::wkSyntaxRepaired, {}, 13},
      {"<</H <414243", TWarningKind::wkSyntaxRepaired, {}, 5},
      {deep, TWarningKind::wkLimitHit, "MaxNestingDepth", limits::kMaxNestingDepth},
      {"[8388608 0 R]", TWarningKind::wkLimitHit, "MaxObjectNumber", 1},
      {"[5 65536 R]", TWarningKind::wkLimitHit, "MaxGeneration", 1},
  };
  for (const Case& c : cases) {
    TDiagnostics d;
    TPDFStructure s;
    s.SetDiagnostics(&d);
    {
      const TDiagnostics::TScope scope(&d, 12, 1000);
      s.Decode(c.text);
    }
    const TWarning* w = Find(d, c.kind, c.limit);
    ASSERT_NE(w, nullptr) << c.text;
    EXPECT_EQ(w->ObjNum, 12) << c.text;
    EXPECT_EQ(w->Offset, 1000 + c.position) << c.text;
  }
  // Well-formed text warns nothing; a factory without a sink warns nowhere.
  TDiagnostics d;
  TPDFStructure s;
  s.SetDiagnostics(&d);
  s.Decode("<</Type /Page /Kids [1 0 R 2 0 R] /S (a(b)c) /H <41>>>");
  EXPECT_TRUE(d.Empty());
  TPDFStructure quiet;
  EXPECT_EQ(quiet.Decode(deep)->SpyType(), 'A');
}

TEST(Diagnostics, CrossReferenceReaderNamesSectionsItCannotRead) {
  test::PdfBuilder pdf("%PDF-1.7\n");
  pdf.Obj(1, "<</Type /Catalog>>");
  const int64_t table = pdf.Size();
  pdf.Raw("xref\n0 2\n" + pdf.Entry(0, 65535, 'f', "\r\n") + pdf.Entry(pdf.Offset(1), 0, 'n', "\r\n") +
          "trailer\n<</Size 2 /Prev 77777>>\n");
  // A subsection that starts past the last object number there can be.
  const int64_t beyond = pdf.Size();
  pdf.Raw("xref\n9999999 1\n" + pdf.Entry(0, 0, 'n', "\r\n") + "trailer\n<</Size 2>>\n");
  pdf.End(table);

  TDiagnostics d;
  TPDFXRefReader reader(pdf.Text());
  reader.SetDiagnostics(&d);
  EXPECT_FALSE(reader.ReadXRef(table));
  const TWarning* unreadable = Find(d, TWarningKind::wkXRefSectionUnreadable);
  ASSERT_NE(unreadable, nullptr);
  EXPECT_EQ(unreadable->Offset, 77777);

  TDiagnostics d2;
  TPDFXRefReader reader2(pdf.Text());
  reader2.SetDiagnostics(&d2);
  reader2.ReadXRef(beyond);
  EXPECT_EQ(d2.LimitTrips("MaxObjectNumber"), 1u);
}

TEST(Diagnostics, RepairScanSkipsHeadersPastTheLimits) {
  const std::string file = "%PDF-1.4\n1 0 obj\n<<>>\nendobj\n99999999 0 obj\n<<>>\nendobj\n2 70000 obj\n<<>>\nendobj\n";
  TDiagnostics d;
  TKexRawAnalyser scan;
  scan.SetDiagnostics(&d);
  scan.Load(file);
  EXPECT_EQ(scan.GetObjectCount(), 1);
  const TWarning* number = Find(d, TWarningKind::wkLimitHit, "MaxObjectNumber");
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->Offset, static_cast<int64_t>(file.find("99999999")));
  EXPECT_EQ(d.LimitTrips("MaxGeneration"), 1u);
}

TEST(Diagnostics, StreamDecodingReportsCutsAndDataThatDecodesToNothing) {
  TDiagnostics d;
  TPDFStructure s;
  s.SetDiagnostics(&d);
  // Not zlib data at all.
  TPDFStream* broken = s.NewStream("this is not deflated", false);
  broken->GetDictionary()->Add("Filter", s.NewName("FlateDecode"));
  EXPECT_EQ(broken->GetDecodedStream(), "");
  EXPECT_TRUE(d.Has(TWarningKind::wkStreamDataDamaged));
  // A Filter array longer than any chain that is run.
  TPDFStream* chain = s.NewStream("41>", false);
  TPDFArray* names = s.NewArray();
  for (size_t i = 0; i < limits::kMaxFilterChainLength + 4; ++i) names->Add(s.NewName("AHx"));
  chain->GetDictionary()->Add("Filter", names);
  chain->GetDecodedStream();
  EXPECT_EQ(d.LimitTrips("MaxFilterChainLength"), 1u);
}

}  // namespace
}  // namespace quarvel::pdf
