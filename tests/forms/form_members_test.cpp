// The engine's form operations: indexes, kid handles, titles.
#include <gtest/gtest.h>

#include "tests/forms/form_fixture.h"

namespace quarvel::pdf {
namespace {

// The group's fourth kid, 9 0 R, refers to an object that is not in the table. Object 5 is the
// only kid with a name, and it has no Off appearance.
const std::map<int, std::string> kRadioForm = {
    {1, "<< /Fields [2 0 R 6 0 R] >>"},
    {2, "<< /T (r) /FT /Btn /Ff 49152 /V /a /Kids [3 0 R 4 0 R 5 0 R 9 0 R] >>"},
    {3, "<< /Subtype /Widget /AP << /N << /a 7 0 R /Off 7 0 R >> >> >>"},
    {4, "<< /Subtype /Widget /AP << /N << /b 7 0 R /Off 7 0 R >> >> >>"},
    {5, "<< /T (named) /Subtype /Widget /AP << /N << /c 7 0 R >> >> >>"},
    {6, "<< /T (t) /FT /Tx /V (text) >>"},
    {7, "<< >> stream"}};

TEST(FormMembers, IndexesThatNameNoFieldGiveEmptyResults) {
  TFormFixture f(kRadioForm);
  const int32_t count = FormFieldCount(&f.Form);
  ASSERT_EQ(count, 2);
  // Kid 1 has handle 0x55000101, so adding 4 gives 0x55000105, a fifth kid in a group of four. It
  // is built by addition because asking for kid 5 returns 0.
  const int32_t badKid = GetFormFieldKidTempIndex(&f.Form, 1, 1) + 4;  // item 9 0 R is missing
  for (TPDFForm* form : {&f.Form, static_cast<TPDFForm*>(nullptr)}) {
    // The last entry is a well-formed handle for kid 1 of field 9, in a form with two fields.
    for (int32_t index : {0, count + 1, -1, badKid, kKidHandleBase + (9 << 8) + 1}) {
      SCOPED_TRACE(index);
      EXPECT_EQ(U8(GetFormFieldTitle(form, index)), "");
      EXPECT_EQ(GetFormFieldType(form, index), ftUnknown);
      EXPECT_EQ(U8(GetFormFieldValue(form, index)), "");
      // "b" is a real state of the group, so a bad index that slipped through to it would change
      // /V; the check after the loops would then fail.
      EXPECT_EQ(SetFormFieldValue(form, index, u"b"), 0);
      EXPECT_EQ(GetFormFieldKidCount(form, index), 0);
      EXPECT_EQ(UpdateFormFieldAppearance(form, index), 0);
    }
  }
  EXPECT_EQ(FormFieldCount(nullptr), 0);
  EXPECT_EQ(f.Store.Dict(2)->StringValue("V"), "a");
}

// A handle is the base plus the field index shifted left by 8 plus the kid number, both counted
// from 1: field 1, kid 2 gives 0x55000102.
TEST(FormMembers, KidHandlesNameTemporaryKidFields) {
  TFormFixture f(kRadioForm);
  // The count is that of the /Kids entries, so the missing object 9 is included.
  EXPECT_EQ(GetFormFieldKidCount(&f.Form, 1), 4);
  EXPECT_EQ(GetFormFieldKidTempIndex(&f.Form, 1, 2), 0x55000102);
  // In turn: kid 0, a kid past the last, field 0, a field past the last, and a text field without
  // kids.
  for (auto [index, kid] : {std::pair{1, 0}, {1, 5}, {0, 1}, {3, 1}, {2, 1}}) {
    EXPECT_EQ(GetFormFieldKidTempIndex(&f.Form, index, kid), 0) << index << "/" << kid;
  }

  const int32_t second = GetFormFieldKidTempIndex(&f.Form, 1, 2);
  EXPECT_EQ(U8(GetFormFieldTitle(&f.Form, second)), "r.");
  EXPECT_EQ(GetFormFieldType(&f.Form, second), ftRadioButton);
  // The kid has no /V, so it reports the group's value.
  EXPECT_EQ(U8(GetFormFieldValue(&f.Form, second)), "a");
  EXPECT_EQ(U8(GetFormFieldTitle(&f.Form, GetFormFieldKidTempIndex(&f.Form, 1, 3))), "r.named");

  // Through an unnamed widget the value goes to the radio group.
  EXPECT_EQ(SetFormFieldValue(&f.Form, second, u"b"), 1);
  EXPECT_EQ(f.Store.Dict(2)->StringValue("V"), "b");
  EXPECT_EQ(f.Store.Dict(3)->StringValue("AS"), "Off");
  EXPECT_EQ(f.Store.Dict(4)->StringValue("AS"), "b");
}

// Titles are compared with case. Reading takes the first namesake, while setting writes to both
// "dup" fields and leaves "Dup" alone.
TEST(FormMembers, TitlesMatchExactlyAndEveryNamesakeIsSet) {
  TFormFixture f({{1, "<< /Fields [2 0 R 3 0 R 4 0 R] >>"},
                  {2, "<< /T (dup) /FT /Tx /V (one) >>"},
                  {3, "<< /T (Dup) /FT /Tx >>"},
                  {4, "<< /T (dup) /FT /Tx /V (two) >>"}});
  EXPECT_EQ(U8(GetFormFieldValueByTitle(&f.Form, u"dup")), "one");
  EXPECT_EQ(FindFormFieldByTitle(&f.Form, u"Dup"), 2);
  EXPECT_EQ(FindFormFieldByTitle(&f.Form, u"DUP"), 0);
  EXPECT_EQ(SetFormFieldValueByTitle(&f.Form, u"DUP", u"x"), 0);
  // The result is 1 although two fields were written, so it is not a count.
  EXPECT_EQ(SetFormFieldValueByTitle(&f.Form, u"dup", u"x"), 1);
  EXPECT_EQ(f.Store.Dict(2)->StringValue("V"), "x");
  EXPECT_EQ(f.Store.Dict(3)->FindValueByKeyName("V"), nullptr);
  EXPECT_EQ(f.Store.Dict(4)->StringValue("V"), "x");
  EXPECT_EQ(U8(GetFormFieldValueByTitle(&f.Form, u"nothing")), "");
  EXPECT_EQ(SetFormFieldValueByTitle(nullptr, u"dup", u"x"), 0);
}

// The state is switched in both runs; only the rebuild requests depend on the flag.
TEST(FormMembers, SettingByTitleRebuildsTheKidsUnlessViewersDoIt) {
  for (bool viewers : {false, true}) {
    SCOPED_TRACE(viewers);
    TFormFixture f(kRadioForm);
    // The fixture has already loaded the form by now, so this passes only if the flag is looked up
    // when the value is set, not remembered from loading.
    if (viewers) f.Store.Dict(1)->Add("NeedAppearances", f.Store.Structure().NewBoolean(true));
    TRecordingBuilder builder;
    f.Form.SetAppearanceBuilder(&builder);
    EXPECT_EQ(SetFormFieldValueByTitle(&f.Form, u"r", u"c"), 1);
    EXPECT_EQ(f.Store.Dict(5)->StringValue("AS"), "c");
    // The group comes first, then its kids in /Kids order. The missing fourth kid yields no
    // request.
    const std::vector<TWideText> rebuilt{u"r", u"r.", u"r.", u"r.named"};
    EXPECT_EQ(builder.Own, viewers ? std::vector<TWideText>{} : rebuilt);
  }
}

}  // namespace
}  // namespace quarvel::pdf
