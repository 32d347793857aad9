// Building the flat field list: order, titles, types, damaged trees.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/forms/form_fixture.h"

namespace quarvel::pdf {
namespace {

using TListed = std::vector<std::pair<std::string, int>>;

// Collects the fields in list order into plain pairs, so a single comparison covers count, order,
// full titles and types.
TListed ListOf(const TPDFForm& form) {
  TListed listed;
  for (int i = 0; i < form.FieldCount(); ++i) {
    const TPDFField* field = form.GetField(i);
    listed.emplace_back(U8(field->Title()), field->FieldType());
  }
  return listed;
}

// Object 1 is the form dictionary; the other numbers are arbitrary and are reached through Fields
// and Kids.
struct TListCase {
  const char* Name;
  std::map<int, std::string> Objects;
  TListed Expected;
};

// A field whose kids are listed reports ftParent, whatever its own FT says. A kid's title is the
// parent's title, a dot and its own name, so an unnamed widget of "field" is listed as "field."
// with the dot kept.
TEST(FieldList, ListsParentsBeforeKidsWithFullTitlesAndTypes) {
  // In the damage row, object 2 gives "a" and its kid 3 gives "a.b". The Kids of 3 point back to 2
  // and to itself, and Fields names both again, but an object already listed is not listed twice.
  // The direct dictionary, the missing object 8 and the number 42 are passed over.
  const TListCase cases[] = {
      {"untyped parent of two text fields",
       {{1, "<< /Fields [2 0 R] >>"},
        {2, "<< /T (name) /Kids [3 0 R 4 0 R] >>"},
        {3, "<< /T (first) /FT /Tx /Parent 2 0 R >>"},
        {4, "<< /T (last) /FT /Tx /Parent 2 0 R >>"}},
       {{"name", ftParent}, {"name.first", ftText}, {"name.last", ftText}}},
      {"text field with two unnamed widget kids",
       {{1, "<< /Fields [2 0 R] >>"},
        {2, "<< /T (field) /FT /Tx /Kids [3 0 R 4 0 R] >>"},
        {3, "<< /Subtype /Widget /Parent 2 0 R >>"},
        {4, "<< /Subtype /Widget /Parent 2 0 R >>"}},
       {{"field", ftParent}, {"field.", ftText}, {"field.", ftText}}},
      {"check box widgets and a lone widget kid are not listed",
       {{1, "<< /Fields [2 0 R 5 0 R] >>"},
        {2, "<< /T (agree) /FT /Btn /Kids [3 0 R 4 0 R] >>"},
        {3, "<< /Subtype /Widget /Parent 2 0 R >>"},
        {4, "<< /Subtype /Widget /Parent 2 0 R >>"},
        {5, "<< /T (solo) /FT /Tx /Kids [6 0 R] >>"},
        {6, "<< /Subtype /Widget /Parent 5 0 R >>"}},
       {{"agree", ftCheckbox}, {"solo", ftText}}},
      {"button types from flags, the first kid's included",
       {{1, "<< /Fields [2 0 R 3 0 R 4 0 R 6 0 R] >>"},
        {2, "<< /T (push) /FT /Btn /Ff 65536 >>"},
        {3, "<< /T (radio) /FT /Btn /Ff 32768 >>"},
        {4, "<< /T (kidflags) /FT /Btn /Kids [5 0 R] >>"},
        {5, "<< /Subtype /Widget /Ff 32768 >>"},
        {6, "<< /T (box) /FT /Btn /Ff 3.0 >>"}},
       {{"push", ftPushButton},
        {"radio", ftRadioButton},
        {"kidflags", ftRadioButton},
        {"box", ftCheckbox}}},
      {"other types",
       {{1, "<< /Fields [2 0 R 3 0 R 4 0 R 5 0 R] >>"},
        {2, "<< /T (sig) /FT /Sig >>"},
        {3, "<< /T (odd) /FT /Xyz >>"},
        {4, "<< /T (none) >>"},
        {5, "<< /T (list) /FT /Ch >>"}},
       {{"sig", ftSignature}, {"odd", ftUnknown}, {"none", ftUnknown}, {"list", ftChoice}}},
      {"damage: direct items, missing objects, repeats and Kids cycles",
       {{1, "<< /Fields 9 0 R >>"},
        {9, "[2 0 R << /T (direct) /FT /Tx >> 8 0 R 7 0 R 2 0 R 3 0 R]"},
        {7, "42"},
        {2, "<< /T (a) /FT /Tx /Kids [3 0 R] >>"},
        {3, "<< /T (b) /FT /Tx /Kids [2 0 R 3 0 R] >>"}},
       {{"a", ftParent}, {"a.b", ftParent}}},
  };
  for (const TListCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFormFixture f(c.Objects);
    EXPECT_EQ(ListOf(f.Form), c.Expected);
  }
}

TEST(FieldList, DeepTreesStopAtTheDepthLimit) {
  std::map<int, std::string> objects{{1, "<< /Fields [2 0 R] >>"}};
  // Three times the limit, so the chain is sure to be cut by the depth check and not by its own
  // end.
  const int chain = 3 * limits::kMaxFieldTreeDepth;
  for (int i = 2; i < 2 + chain; ++i) {
    // Each field has the next object as its kid. The last one names an object that does not exist.
    objects[i] = "<< /T (f) /FT /Tx /Kids [" + std::to_string(i + 1) + " 0 R] >>";
  }
  TFormFixture f(objects);
  // The top-level field counts as the first level, so a chain with one field per level yields
  // exactly the limit.
  EXPECT_EQ(f.Form.FieldCount(), limits::kMaxFieldTreeDepth);
}

TEST(FieldList, LoadingCompletesTheFormAndKeepsParentLinks) {
  // Object 2 is not reachable from the form here; this half is about the entries that loading
  // adds, with the existing NeedAppearances value kept.
  TFormFixture f({{1, "<< /NeedAppearances false >>"}, {2, "<< /T (x) /Parent 3 0 R >>"}});
  EXPECT_EQ(f.Store.Text(1),
            f.Store.Canonical("<< /NeedAppearances false /Fields [] /CO [] /DR << >> >>"));

  TFormFixture g({{1, "<< /Fields [2 0 R] >>"}, {2, "<< /T (x) /Parent 3 0 R >>"}});
  // A kid listed among the top-level fields stays linked to its parent.
  EXPECT_EQ(g.Store.Text(2), g.Store.Canonical("<< /T (x) /Parent 3 0 R >>"));
  // Reading alone must not mark objects as changed.
  EXPECT_TRUE(g.Store.Changed.empty());
}

// The lone kid's rectangle is used and the field's own [0 0 1 1] is ignored. In [110 40 10 (x)]
// the corners are swapped and the string reads as 0, so the left is 10, the width 110 - 10 = 100,
// and top and height are both 40.
TEST(FieldList, WidgetRectangleIsNormalisedFromTheLoneWidgetKid) {
  TFormFixture f({{1, "<< /Fields [2 0 R] >>"},
                  {2, "<< /T (solo) /FT /Tx /Rect [0 0 1 1] /Kids [3 0 R] >>"},
                  {3, "<< /Subtype /Widget /Rect [110 40 10 (x)] >>"}});
  const TPDFField* field = f.Form.GetField(0);
  // Stops the test here, as the checks below go through the pointer.
  ASSERT_NE(field, nullptr);
  // Field and widget are separate dictionaries, so the annotation reference names the kid, object
  // 3, and not the field.
  EXPECT_FALSE(field->MergedAnnot());
  EXPECT_EQ(field->AnnotRef().ObjNum, 3);
  EXPECT_DOUBLE_EQ(field->Left(), 10);
  EXPECT_DOUBLE_EQ(field->Width(), 100);
  EXPECT_DOUBLE_EQ(field->Height(), 40);
  EXPECT_DOUBLE_EQ(field->Top(), 40);
}

TEST(FieldList, FormIsFoundInTheCatalogUnderEitherSpelling) {
  TTestStore store({{1, "<< /Type /Catalog /Acroform 2 0 R >>"},
                    {2, "<< /Fields [3 0 R] >>"},
                    {3, "<< /T (x) /FT /Tx >>"}});
  // Takes the catalog, not the form dictionary, and may rewrite it: the key spelled /Acroform is
  // replaced by /AcroForm with the same reference, as checked below.
  std::unique_ptr<TPDFForm> form = LoadForm(store.Dict(1), store);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->FieldCount(), 1);
  EXPECT_EQ(store.Text(1), store.Canonical("<< /Type /Catalog /AcroForm 2 0 R >>"));

  TTestStore bare({{1, "<< /Type /Catalog /AcroForm 5 0 R >>"}});
  // The key is spelled correctly but object 5 does not exist, so there is no form to return;
  // callers must expect null.
  EXPECT_EQ(LoadForm(bare.Dict(1), bare), nullptr);
}

}  // namespace
}  // namespace quarvel::pdf
