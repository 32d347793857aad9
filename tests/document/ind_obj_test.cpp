// Indirect object holders: lazy parsing, finding objects whose offsets are
// off, members of object streams, and objects that need themselves.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/document/document_test_util.h"

namespace quarvel::pdf {
namespace {

using test::FlatDocument;
using test::FlatTrailer;
using test::PdfBuilder;

TEST(IndObj, LoadingParsesOnlyWhatItNeeds) {
  PdfBuilder b = FlatDocument(3);
  b.Stream(7, "/Filter /FlateDecode", std::string(5000, 'z'));
  TPDFDocument d;
  ASSERT_EQ(d.LoadFromString(b.WithTable(FlatTrailer(3))), kLoadOK);
  // Catalog, page tree root and the current page; not the other pages, the
  // Info dictionary or the stream.
  for (int num : {1, 2, 3}) EXPECT_TRUE(d.FindObj(num)->Decoded()) << num;
  for (int num : {4, 5, 6, 7}) EXPECT_FALSE(d.FindObj(num)->Decoded()) << num;
  EXPECT_EQ(d.GetInfo("Producer"), u"builder");
  EXPECT_TRUE(d.FindObj(6)->Decoded());
}

TEST(IndObj, OffsetsThatMissTheObjectAreRepairedPerObject) {
  PdfBuilder b = FlatDocument(1);
  b.Obj(5, "(five)").Obj(6, "(six)").Obj(7, "(seven)");
  // 5 a little off, 6 far off, 7 pointing at object 5.
  const int64_t at5 = b.Offset(5);
  const std::string file = b.WithTable(FlatTrailer(1), [at5](int num, int64_t off) -> int64_t {
    if (num == 5) return off + 3;
    if (num == 6) return off - 25;
    if (num == 7) return at5;
    return off;
  });
  TPDFDocument d;
  ASSERT_EQ(d.LoadFromString(file), kLoadOK);
  EXPECT_FALSE(d.IsRepaired());
  const struct {
    int num;
    const char* text;
  } expected[] = {{5, "five"}, {6, "six"}, {7, "seven"}};
  for (const auto& e : expected) {
    const auto* str = PDFCast<TPDFString>(d.Resolve(e.num));
    ASSERT_NE(str, nullptr) << e.num;
    EXPECT_EQ(str->AsString(), e.text);
  }
}

TEST(IndObj, MissingAndUnreadableObjectsAreNull) {
  PdfBuilder b = FlatDocument(1);
  b.Obj(5, "[8 0 R]");
  TPDFDocument d;
  ASSERT_EQ(d.LoadFromString(b.WithTable(FlatTrailer(1), [](int num, int64_t off) { return num == 5 ? 1 : off; })
                                 .replace(b.Offset(5), 1, "9")),
            kLoadOK);
  EXPECT_EQ(d.Resolve(8), nullptr);
  EXPECT_EQ(d.Resolve(1234567), nullptr);
  TPDFIndObj* five = d.FindObj(5);
  ASSERT_NE(five, nullptr);
  EXPECT_NE(PDFCast<TPDFNull>(five->GetObj()), nullptr);
  EXPECT_TRUE(five->DecodeError());
}

// Objects 2 (page tree root), 3 (page) and 4 (Info) live in object stream
// 10; 5 names index 0, which holds object 2.
std::string ObjectStreamFile() {
  PdfBuilder b("%PDF-1.5\n");
  b.Obj(1, "<</Type /Catalog /Pages 2 0 R>>");
  std::string dict;
  const std::string data = test::ObjStmBody({{2, "<</Type /Pages /Count 1 /Kids [3 0 R]>>"},
                                             {3, "<</Type /Page /Parent 2 0 R /Rotate 90>>"},
                                             {4, "<</Title (packed)>>"}},
                                            dict);
  b.Stream(10, dict, data);
  // 30: an object stream whose N is one of its own members.
  std::string selfDict;
  const std::string selfData = test::ObjStmBody({{31, "7"}}, selfDict);
  selfDict.replace(selfDict.find("/N 1"), 4, "/N 31 0 R");
  b.Stream(30, selfDict, selfData);
  return b.WithXRefStream(20, "/Root 1 0 R /Info 4 0 R", {{2, {10, 0}}, {3, {10, 1}}, {4, {10, 2}}, {5, {10, 0}}, {31, {30, 0}}});
}

TEST(IndObj, ObjectStreamMembers) {
  // As written, and with the cross-reference stream out of reach: the raw
  // scan finds the object streams and takes the trailer from the stream.
  std::string broken = ObjectStreamFile();
  broken.replace(broken.rfind("startxref\n") + 10, 1, "0");
  for (const bool repaired : {false, true}) {
    TPDFDocument d;
    ASSERT_EQ(d.LoadFromString(repaired ? broken : ObjectStreamFile()), kLoadOK);
    EXPECT_EQ(d.IsRepaired(), repaired);
    EXPECT_EQ(d.GetPageCount(), 1);
    EXPECT_EQ(d.PageTree().PageRotation(), 90);
    EXPECT_EQ(d.GetInfo("Title"), u"packed");
    EXPECT_TRUE(d.FindObj(4)->Compact());
    // A stream that needs itself to be read: its member reads as null.
    const TPDFObject* member = d.Resolve(31);
    EXPECT_TRUE(member == nullptr || member->SpyType() == TPDFNull::kSpyType);
  }
  // The index entry names another object.
  TPDFDocument d;
  ASSERT_EQ(d.LoadFromString(ObjectStreamFile()), kLoadOK);
  EXPECT_NE(PDFCast<TPDFNull>(d.Resolve(5)), nullptr);
}

TEST(IndObj, ObjectStreamMemberAtAnotherIndexIsFoundByItsNumber) {
  // Entries whose indexes do not match the stream's own numbering: the
  // members are found by number, and the move is a warning.
  PdfBuilder b("%PDF-1.5\n");
  b.Obj(1, "<</Type /Catalog /Pages 2 0 R>>");
  std::string dict;
  const std::string data = test::ObjStmBody({{2, "<</Type /Pages /Count 1 /Kids [3 0 R]>>"},
                                             {3, "<</Type /Page /Parent 2 0 R>>"},
                                             {4, "<</Title (renumbered)>>"}},
                                            dict);
  b.Stream(10, dict, data);
  TPDFDocument d;
  ASSERT_EQ(d.LoadFromString(b.WithXRefStream(20, "/Root 1 0 R /Info 4 0 R", {{2, {10, 2}}, {3, {10, 0}}, {4, {10, 7}}})),
            kLoadOK);
  EXPECT_EQ(d.GetPageCount(), 1);
  EXPECT_EQ(d.GetInfo("Title"), u"renumbered");
  for (const int32_t num : {2, 3, 4}) {
    const auto& warnings = d.Diagnostics().Warnings();
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [num](const diag::TWarning& w) {
      return w.Kind == diag::TWarningKind::wkObjectMoved && w.ObjNum == num;
    })) << num;
  }
}

TEST(IndObj, ObjectStreamsThatNeedEachOtherEnd) {
  // Each object stream's Length is a member of the other.
  PdfBuilder b("%PDF-1.5\n");
  b.Obj(1, "<</Type /Catalog /Pages 2 0 R>>");
  b.Obj(2, "<</Type /Pages /Count 0 /Kids []>>");
  std::string dictA, dictB;
  const std::string dataA = test::ObjStmBody({{11, "100"}}, dictA);
  const std::string dataB = test::ObjStmBody({{21, "200"}}, dictB);
  const std::string lengthA = "/Length 21 0 R";
  const std::string lengthB = "/Length 11 0 R";
  b.Stream(10, dictA, dataA, &lengthA).Stream(20, dictB, dataB, &lengthB);
  TPDFDocument d;
  ASSERT_EQ(d.LoadFromString(b.WithXRefStream(30, "/Root 1 0 R", {{11, {10, 0}}, {21, {20, 0}}})), kLoadOK);
  d.Resolve(11);
  d.Resolve(21);
  EXPECT_FALSE(test::SavedText(d).empty());
}

TEST(IndObj, NewObjectsAreNumberedAfterTheHighest) {
  TPDFDocument d;
  ASSERT_EQ(d.LoadFromString(FlatDocument(2).WithTable(FlatTrailer(2))), kLoadOK);
  const int before = d.GetIndObjCount();
  TPDFIndRef* ref = d.NewObjRef(d.Structure().NewNumeric(42));
  EXPECT_EQ(ref->ObjNum(), before + 1);  // 1..5 plus the drawing layer of page 1
  EXPECT_EQ(PDFCast<TPDFNumeric>(ref->Obj())->AsInteger(), 42);
  EXPECT_EQ(d.GetTrailer()->IntValue("Size", 0), ref->ObjNum() + 1);
}

}  // namespace
}  // namespace quarvel::pdf
