// A document's warnings: every repair and skip of loading, of objects
// parsed later and of the page tree is named, with its object and offset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/document/document_test_util.h"

namespace quarvel::pdf {
namespace {

using diag::TWarning;
using diag::TWarningKind;
using test::FlatDocument;
using test::FlatTrailer;
using test::PdfBuilder;

const TWarning* Find(const TPDFDocument& d, TWarningKind kind, int32_t objNum = -2) {
  for (const TWarning& w : d.Diagnostics().Warnings()) {
    if (w.Kind == kind && (objNum == -2 || w.ObjNum == objNum)) return &w;
  }
  return nullptr;
}

// Parses every object, as a full use of the document would.
void TouchAll(TPDFDocument& d) {
  for (int i = 0; i < d.GetIndObjCount(); ++i) d.GetIndObj(i)->GetObj();
}

std::string Listing(const TPDFDocument& d) {
  std::string out;
  for (const TWarning& w : d.Diagnostics().Warnings()) out += diag::FormatWarning(w) + "\n";
  return out;
}

TEST(DocumentWarnings, EachRepairOfLoadingIsNamed) {
  const PdfBuilder doc = FlatDocument(3);
  const std::string good = doc.WithTable(FlatTrailer(3));
  std::string badStart = good;
  badStart.replace(badStart.rfind("startxref\n") + 10, 1, "9");
  const std::string noTable = doc.Text() + "trailer\n<<" + FlatTrailer(3) + ">>\n%%EOF\n";
  const std::string offsetsWrong = doc.WithTable(FlatTrailer(3), [](int, int64_t off) { return off + 40; });
  std::string prevLoop = good;
  const std::string start = prevLoop.substr(prevLoop.rfind("startxref\n") + 10);
  prevLoop.replace(prevLoop.find("/Size"), 5, "/Prev " + start.substr(0, start.find('\n')) + " /Size");
  PdfBuilder noTrailerDoc = FlatDocument(2);
  const std::string noTrailer = noTrailerDoc.Text();
  const std::string junk = std::string(3000, 'x') + "\n" + good;

  struct Case {
    const char* name;
    std::string file;
    std::vector<std::pair<TWarningKind, int32_t>> expected;  // object -1: not tied to one
  };
  const Case cases[] = {
      {"startxref broken", badStart,
       {{TWarningKind::wkXRefSectionUnreadable, -1}, {TWarningKind::wkXRefRebuilt, -1}}},
      {"no table", noTable, {{TWarningKind::wkXRefRebuilt, -1}}},
      {"offsets wrong", offsetsWrong, {{TWarningKind::wkObjectMoved, 1}, {TWarningKind::wkObjectMoved, 2}}},
      {"prev loop", prevLoop, {{TWarningKind::wkXRefSectionUnreadable, -1}, {TWarningKind::wkXRefRebuilt, -1}}},
      {"no trailer at all", noTrailer, {{TWarningKind::wkXRefRebuilt, -1}, {TWarningKind::wkTrailerRebuilt, -1}}},
      {"junk before header", junk, {{TWarningKind::wkHeaderJunk, -1}}},
  };
  for (const Case& c : cases) {
    TPDFDocument d;
    ASSERT_EQ(d.LoadFromString(c.file), kLoadOK) << c.name;
    TouchAll(d);
    for (const auto& [kind, objNum] : c.expected) {
      EXPECT_NE(Find(d, kind, objNum), nullptr)
          << c.name << ": no " << diag::WarningKindName(kind) << " for " << objNum << " in\n" << Listing(d);
    }
    // The old flag is the presence of a rebuild among the warnings.
    EXPECT_EQ(d.IsRepaired(), Find(d, TWarningKind::wkXRefRebuilt) != nullptr) << c.name;
  }
  {
    // The junk's warning tells where the header was found.
    TPDFDocument d;
    ASSERT_EQ(d.LoadFromString(junk), kLoadOK);
    const TWarning* w = Find(d, TWarningKind::wkHeaderJunk);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Offset, 3001);
  }

  // An intact file, used whole, warns nothing.
  TPDFDocument d;
  ASSERT_EQ(d.LoadFromString(good), kLoadOK);
  TouchAll(d);
  EXPECT_EQ(d.GetPageCount(), 3);
  EXPECT_TRUE(d.Diagnostics().Empty()) << Listing(d);
}

TEST(DocumentWarnings, ObjectsParsedLaterAddTheirOwn) {
  PdfBuilder b = FlatDocument(1);
  const std::string data = "0123456789";
  const std::string tooLong = "/Length 500";
  b.Stream(5, "", data, &tooLong);
  b.Stream(6, "", data);
  b.Obj(7, "<</Unclosed [1 2");
  const std::string file = b.WithTable(FlatTrailer(1));
  TPDFDocument d;
  ASSERT_EQ(d.LoadFromString(file), kLoadOK);
  EXPECT_TRUE(d.Diagnostics().Empty()) << Listing(d);

  ASSERT_NE(d.Resolve(5), nullptr);
  const TWarning* length = Find(d, TWarningKind::wkStreamLengthFixed, 5);
  ASSERT_NE(length, nullptr) << Listing(d);
  EXPECT_EQ(length->Offset, static_cast<int64_t>(file.find(data, b.Offset(5))));
  d.Resolve(6);
  EXPECT_EQ(Find(d, TWarningKind::wkStreamLengthFixed, 6), nullptr);

  d.Resolve(7);
  const TWarning* syntax = Find(d, TWarningKind::wkSyntaxRepaired, 7);
  ASSERT_NE(syntax, nullptr) << Listing(d);
  EXPECT_GT(syntax->Offset, b.Offset(7));
  EXPECT_LT(syntax->Offset, b.Offset(7) + 40);

  // The same object asked again adds nothing: it is parsed once.
  const size_t before = d.Diagnostics().Warnings().size();
  d.Resolve(5);
  d.Resolve(7);
  EXPECT_EQ(d.Diagnostics().Warnings().size(), before);
  // A new load starts a new list.
  ASSERT_EQ(d.LoadFromString(FlatDocument(1).WithTable(FlatTrailer(1))), kLoadOK);
  EXPECT_TRUE(d.Diagnostics().Empty());
}

TEST(DocumentWarnings, PageTreeLoopsAndBadKidsAreNamed) {
  PdfBuilder b;
  b.Obj(1, "<</Type /Catalog /Pages 2 0 R>>");
  // Node 4 lists itself among its kids; 9 is no object at all.
  b.Obj(2, "<</Type /Pages /Count 7 /Kids [3 0 R 4 0 R 9 0 R]>>");
  b.Obj(3, "<</Type /Page /Parent 2 0 R>>");
  b.Obj(4, "<</Type /Pages /Parent 2 0 R /Kids [5 0 R 4 0 R]>>");
  b.Obj(5, "<</Type /Page /Parent 4 0 R>>");
  TPDFDocument d;
  ASSERT_EQ(d.LoadFromString(b.WithTable("/Root 1 0 R")), kLoadOK);
  EXPECT_EQ(d.GetPageCount(), 2);
  EXPECT_NE(Find(d, TWarningKind::wkPageTreeRepaired, 2), nullptr) << Listing(d);  // Count 7 lied
  EXPECT_NE(Find(d, TWarningKind::wkPageTreeRepaired, 4), nullptr) << Listing(d);  // the loop
  EXPECT_NE(Find(d, TWarningKind::wkPageTreeRepaired, 9), nullptr) << Listing(d);  // no such kid
  EXPECT_FALSE(d.IsRepaired());
}

}  // namespace
}  // namespace quarvel::pdf
