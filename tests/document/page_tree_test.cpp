// The page tree: counts that lie, cycles, inheritance, boxes and the
// current page's content streams.
#include <gtest/gtest.h>

#include <climits>

#include "tests/document/document_test_util.h"

namespace quarvel::pdf {
namespace {

using test::PdfBuilder;

// Catalog 1, root 2 with the given entries, and the objects given.
std::string Tree(const std::string& rootEntries, const std::vector<std::pair<int, std::string>>& objects) {
  // The root's Count and Kids come from the caller, so a test can make them disagree with the
  // objects. Numbers 1 and 2 are taken; the given objects start at 3.
  PdfBuilder b;
  b.Obj(1, "<</Type /Catalog /Pages 2 0 R>>");
  b.Obj(2, "<</Type /Pages " + rootEntries + ">>");
  for (const auto& [num, body] : objects) b.Obj(num, body);
  return b.WithTable("/Root 1 0 R");
}

std::vector<std::pair<int, std::string>> Pages(int first, int count, const std::string& parent = "2 0 R") {
  std::vector<std::pair<int, std::string>> pages;
  // N repeats the object number, so a test can tell which page it was given: Pages(3, 2) makes
  // objects 3 and 4 with N 3 and 4.
  for (int i = 0; i < count; ++i) pages.push_back({first + i, "<</Type /Page /Parent " + parent + " /N " + std::to_string(first + i) + ">>"});
  return pages;
}

// Gives 0 for no page and -1 for a page without N, so neither can be mistaken for an object
// number.
int PageNumberOf(TPDFDictionary* page) { return page != nullptr ? page->IntValue("N", -1) : 0; }

TEST(PageTree, CountIsNotTrusted) {
  // Too large, negative, missing, not a number, and plausible but wrong. The kids hold three pages
  // in each case.
  const char* counts[] = {"/Count 2147483647", "/Count -1", "", "/Count (x)", "/Count 7"};
  for (const char* count : counts) {
    TPDFDocument d;
    ASSERT_EQ(d.LoadFromString(Tree(std::string(count) + " /Kids [3 0 R 4 0 R 5 0 R]", Pages(3, 3))), kLoadOK) << count;
    TPDFPageTree& tree = d.PageTree();
    EXPECT_EQ(tree.GetPageCount(), 3) << count;
    EXPECT_EQ(PageNumberOf(tree.GetPage(3)), 5) << count;
    EXPECT_EQ(tree.GetPage(4), nullptr) << count;
    // With the first Count this number would be in range, so it must be refused because the kids
    // run out.
    EXPECT_EQ(tree.GetPage(INT_MAX), nullptr) << count;
  }
}

TEST(PageTree, CountsInsideTheTreeMayLie) {
  // The root's count agrees with its kids', but node 6 claims 1000 pages.
  auto objects = Pages(3, 2, "6 0 R");
  objects.push_back({6, "<</Type /Pages /Parent 2 0 R /Count 1000 /Kids [3 0 R 4 0 R]>>"});
  objects.push_back({7, "<</Type /Page /Parent 2 0 R /N 7>>"});
  TPDFDocument d;
  // 1000 and 1 add up to the root's 1001, so comparing the sums shows nothing wrong. Skipping node
  // 6 by its count would look for page 3 inside it and put object 7 at page 1001.
  ASSERT_EQ(d.LoadFromString(Tree("/Count 1001 /Kids [6 0 R 7 0 R]", objects)), kLoadOK);
  TPDFPageTree& tree = d.PageTree();
  EXPECT_EQ(PageNumberOf(tree.GetPage(2)), 4);
  EXPECT_EQ(PageNumberOf(tree.GetPage(3)), 7);
  // Within the claimed count but beyond the three real pages.
  EXPECT_EQ(tree.GetPage(500), nullptr);
}

TEST(PageTree, TwoLevelTreeIsWalkedByCounts) {
  auto objects = Pages(10, 4, "3 0 R");
  const auto second = Pages(20, 6, "4 0 R");
  objects.insert(objects.end(), second.begin(), second.end());
  objects.push_back({3, "<</Type /Pages /Parent 2 0 R /Count 4 /Kids [10 0 R 11 0 R 12 0 R 13 0 R]>>"});
  // Without a Type this node has to be recognized by its Kids.
  objects.push_back({4, "<</Parent 2 0 R /Count 6 /Kids [20 0 R 21 0 R 22 0 R 23 0 R 24 0 R 25 0 R]>>"});
  TPDFDocument d;
  ASSERT_EQ(d.LoadFromString(Tree("/Count 10 /Kids [3 0 R 4 0 R]", objects)), kLoadOK);
  TPDFPageTree& tree = d.PageTree();
  EXPECT_EQ(tree.GetPageCount(), 10);
  // Node 3 covers pages 1 to 4, so page 7 is the third kid of node 4, object 22. Object 10 is left
  // out of the check below because loading selects page 1 and parses it.
  EXPECT_EQ(PageNumberOf(tree.GetPage(7)), 22);
  for (int num : {11, 12, 13}) EXPECT_FALSE(d.FindObj(num)->Decoded()) << num;  // skipped by count
  // A reference made here, not the one in Kids: the page must be found by its object number.
  TPDFIndRef* ref = d.Structure().NewIndirectRef(22, 0);
  EXPECT_EQ(tree.FindPage(ref), 7);
}

TEST(PageTree, CyclesEnd) {
  // Kids of node 3 lead back to the root and to node 3 itself; page 4's
  // Parent chain loops between 3 and 6.
  const std::vector<std::pair<int, std::string>> objects = {
      {3, "<</Type /Pages /Parent 6 0 R /Count 5 /Kids [4 0 R 2 0 R 3 0 R 5 0 R]>>"},
      {4, "<</Type /Page /Parent 3 0 R /N 4>>"},
      {5, "<</Type /Page /Parent 3 0 R /N 5>>"},
      {6, "<</Type /Pages /Parent 3 0 R>>"},
  };
  TPDFDocument d;
  ASSERT_EQ(d.LoadFromString(Tree("/Count 9 /Kids [3 0 R]", objects)), kLoadOK);
  TPDFPageTree& tree = d.PageTree();
  EXPECT_EQ(tree.GetPageCount(), 2);
  // The two looping kids between pages 4 and 5 count for nothing, so object 5 is page 2.
  EXPECT_EQ(PageNumberOf(tree.GetPage(2)), 5);
  ASSERT_TRUE(tree.SetPage(1));
  // The search upward goes from 4 to 3, to 6 and back to 3. It must end with no value, which
  // leaves rotation 0 and the default width.
  EXPECT_EQ(tree.GetPageInheritedValue("Rotate"), nullptr);
  EXPECT_EQ(tree.PageRotation(), 0);
  EXPECT_EQ(tree.GetPageWidth(), 612);
}

TEST(PageTree, BrokenKidsAreSkipped) {
  TPDFDocument d;
  ASSERT_EQ(d.LoadFromString(Tree("/Count 3 /Kids [3 0 R 99 0 R (x) 4 0 R]", Pages(3, 2))), kLoadOK);
  EXPECT_EQ(d.GetPageCount(), 2);
  // The missing object 99 and the string take no page number, so object 4 moves up to page 2.
  EXPECT_EQ(PageNumberOf(d.PageTree().GetPage(2)), 4);
}

TEST(PageTree, InheritedValuesAndBoxes) {
  const std::vector<std::pair<int, std::string>> objects = {
      {3, "<</Type /Pages /Parent 2 0 R /Count 3 /MediaBox [0 0 300 400] /Kids [4 0 R 5 0 R 6 0 R]>>"},
      {4, "<</Type /Page /Parent 3 0 R>>"},
      {5, "<</Type /Page /Parent 3 0 R /Rotate 180 /MediaBox [612 792 0 0] /CropBox [10 20 110 220]>>"},
      {6, "<</Type /Page /Parent 3 0 R /MediaBox [0 0 1]>>"},
  };
  TPDFDocument d;
  // Rotate stands at the root and the first MediaBox one level below, so page 1 takes its values
  // from two different ancestors.
  ASSERT_EQ(d.LoadFromString(Tree("/Count 3 /Rotate 90 /Kids [3 0 R]", objects)), kLoadOK);
  TPDFPageTree& tree = d.PageTree();

  ASSERT_TRUE(tree.SetPage(1));
  EXPECT_EQ(tree.PageRotation(), 90);
  EXPECT_EQ(tree.GetPageWidth(), 300);
  EXPECT_EQ(tree.GetPageHeight(), 400);
  // An inherited box does not count as the page's own, although the width and height above come
  // from it.
  EXPECT_EQ(tree.HasPageBox("MediaBox"), 0);
  // Index 2 is the width and 3 the height. A missing TrimBox or CropBox falls back to the MediaBox
  // in force, here the inherited one.
  EXPECT_EQ(tree.PageBoxProperties("TrimBox", 2), 300);
  EXPECT_EQ(tree.PageBoxProperties("CropBox", 3), 400);

  ASSERT_TRUE(tree.SetPage(2));
  EXPECT_EQ(tree.PageRotation(), 180);
  // The corners are given in reverse order and must be sorted: 612 by 792, not negative sizes.
  EXPECT_EQ(tree.GetPageWidth(), 612);
  EXPECT_EQ(tree.GetPageHeight(), 792);
  EXPECT_EQ(tree.HasPageBox("MediaBox"), 1);
  // The CropBox runs from 10 to 110, so its width is 100; the MediaBox would give 612.
  EXPECT_EQ(tree.PageBoxProperties("TrimBox", 2), 100);  // from the CropBox
  EXPECT_EQ(tree.PageBoxProperties("MediaBox", 0), 0);
  // Index 1 is the upper edge: the sorted box has its lower edge at 0.
  EXPECT_EQ(tree.PageBoxProperties("MediaBox", 1), 792);

  // A MediaBox that is no rectangle: the inherited one counts.
  ASSERT_TRUE(tree.SetPage(3));
  EXPECT_EQ(tree.GetPageWidth(), 300);
  EXPECT_EQ(tree.PageBoxProperties("BleedBox", 3), 400);
}

TEST(PageTree, PageWithoutMediaBoxGetsTheDefault) {
  for (const bool rootBox : {false, true}) {
    TPDFDocument d;
    const std::string root = rootBox ? "/Count 1 /Kids [3 0 R] /MediaBox [0 0 200 100]" : "/Count 1 /Kids [3 0 R]";
    ASSERT_EQ(d.LoadFromString(Tree(root, {{3, "<</Type /Page>>"}})), kLoadOK);
    TPDFPageTree& tree = d.PageTree();
    // The page has no Parent, yet a box at the root still counts before the default of 612 by 792.
    EXPECT_EQ(tree.GetPageWidth(), rootBox ? 200 : 612);
    EXPECT_EQ(tree.GetPageHeight(), rootBox ? 100 : 792);
    // The box found is written into the page itself, so it counts as the page's own even when it
    // came from the root.
    EXPECT_EQ(tree.HasPageBox("MediaBox"), 1);
  }
}

TEST(PageTree, SelectingAPageAddsOneDrawingLayer) {
  PdfBuilder b;
  b.Obj(1, "<</Type /Catalog /Pages 2 0 R>>");
  b.Obj(2, "<</Type /Pages /Count 2 /Kids [3 0 R 4 0 R]>>");
  b.Obj(3, "<</Type /Page /Parent 2 0 R /Contents 5 0 R>>");
  b.Obj(4, "<</Type /Page /Parent 2 0 R /Contents [5 0 R 77 0 R]>>");
  b.Stream(5, "", "0 0 m 10 10 l S");
  TPDFDocument d;
  ASSERT_EQ(d.LoadFromString(b.WithTable("/Root 1 0 R")), kLoadOK);
  TPDFPageTree& tree = d.PageTree();
  EXPECT_EQ(tree.CurrentPage(), 1);
  // Looked up anew at each call, because selecting a page can replace or extend its Contents.
  auto contents = [&] { return PDFCast<TPDFArray>(tree.CurrentPageDict()->FindValueByKeyName("Contents")); };
  ASSERT_NE(contents(), nullptr);
  // Loading has already selected page 1: its single reference became an array of the old stream
  // and the added drawing layer, in that order.
  EXPECT_EQ(contents()->GetCount(), 2);
  EXPECT_EQ(tree.LayerCount(), 2);
  EXPECT_EQ(tree.PageContent()[0]->GetStream(), "0 0 m 10 10 l S");

  // Again, and with numbers outside the document: nothing more.
  for (int page : {1, 0, 3}) {
    // Pages 0 and 3 do not exist in this document of two pages. The call still succeeds and page 1
    // is current afterwards, without a second layer.
    ASSERT_TRUE(tree.SetPage(page));
    EXPECT_EQ(tree.CurrentPage(), 1);
    EXPECT_EQ(contents()->GetCount(), 2);
  }
  // A content reference to nothing becomes an empty stream.
  ASSERT_TRUE(tree.SetPage(2));
  // The two references already there, one of them to the missing object 77, and the drawing layer
  // make three.
  EXPECT_EQ(contents()->GetCount(), 3);
  EXPECT_EQ(tree.LayerCount(), 3);
  EXPECT_EQ(tree.PageContent()[1]->GetStream(), "");
}

TEST(PageTree, BlankDocument) {
  TPDFDocument d;
  d.CreateBlank();
  EXPECT_EQ(d.GetVersion(), "1.4");
  EXPECT_EQ(d.GetPageCount(), 1);
  EXPECT_EQ(d.PageTree().GetPageWidth(), 612);
  EXPECT_EQ(d.GetCatalog()->IndObjNum(), 3);
  EXPECT_EQ(d.GetID()->GetCount(), 2);
  // A document made from nothing must also save to a file that loads again with its page.
  TPDFDocument again;
  ASSERT_EQ(again.LoadFromString(test::SavedText(d)), kLoadOK);
  EXPECT_EQ(again.GetPageCount(), 1);
}

}  // namespace
}  // namespace quarvel::pdf
