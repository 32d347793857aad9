// Reading field values, and exactly what setting one writes.
#include <gtest/gtest.h>

#include <string>

#include "tests/forms/form_fixture.h"

namespace quarvel::pdf {
namespace {

// A form whose only field is object 2.
TFormFixture OneField(const std::string& field, std::map<int, std::string> more = {}) {
  // Entries 1 and 2 replace whatever the caller passed under those numbers, so extra objects start
  // at 3.
  more[1] = "<< /Fields [2 0 R] >>";
  more[2] = field;
  return TFormFixture(more);
}

// How /V is read depends on the field type. Text fields take strings and streams but give "" for a
// name. Check boxes want a name and fall back to "Off", even for the string (Yes). A list joins
// its array with \r, skipping the number 5 and following 4 0 R to "x". Name bytes that form UTF-8
// are read as such, while a lone E4 is still read as ä.
TEST(FieldValue, ReadsEachTypeItsOwnWay) {
  const struct {
    const char* Field;
    std::string Expected;
  } cases[] = {
      {"<< /T (t) /FT /Tx /V (Hello) >>", "Hello"},
      {"<< /T (t) /FT /Tx /V <FEFF00E4> >>", "ä"},
      {"<< /T (t) /FT /Tx /V 3 0 R >>", "from a stream"},
      {"<< /T (t) /FT /Tx /V /Name >>", ""},
      {"<< /T (c) /FT /Btn >>", "Off"},
      {"<< /T (c) /FT /Btn /V (Yes) >>", "Off"},
      {"<< /T (c) /FT /Btn /V /Yes >>", "Yes"},
      {"<< /T (c) /FT /Btn /V /m#C3#A4nnlich >>", "männlich"},
      {"<< /T (c) /FT /Btn /V /m#E4nnlich >>", "männlich"},
      {"<< /T (r) /FT /Btn /Ff 32768 /V /b >>", "b"},
      {"<< /T (l) /FT /Ch /V [(a) 5 4 0 R (b)] >>", "a\rx\rb"},
      {"<< /T (l) /FT /Ch /V /x >>", "x"},
      {"<< /T (s) /FT /Sig /V << /Type /Sig >> >>", "<<\n/Type /Sig\n>>\n"},
      {"<< /T (s) /FT /Sig /V (text) >>", ""},
      {"<< /T (p) /FT /Btn /Ff 65536 /V /On >>", ""},
      {"<< /T (u) /V (x) >>", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Field);
    // Objects 3 and 4 are there for every row, though only the rows with a stream value or a list
    // array refer to them.
    TFormFixture f = OneField(c.Field, {{3, "<< >> stream from a stream"}, {4, "(x)"}});
    EXPECT_EQ(U8(GetFormFieldValue(&f.Form, 1)), c.Expected);
  }
}

// Stream 3 starts with an empty dictionary and stream 4 has only /Type, so the test also shows
// which entries a set fills in.
TEST(FieldValue, CheckBoxWritesTheMatchingStateOrOff) {
  TFormFixture f = OneField(
      "<< /Subtype /Widget /T (agree) /FT /Btn /AP << /N << /Yes 3 0 R /Off 4 0 R >> >> >>",
      {{3, "<< >> stream"}, {4, "<< /Type /XObject >> stream"}});
  EXPECT_EQ(SetFormFieldValue(&f.Form, 1, u"Yes"), 1);
  // The whole dictionary is compared, so /V and /AS must be the only additions and must come last,
  // in that order.
  EXPECT_EQ(f.Store.Text(2),
            f.Store.Canonical("<< /Subtype /Widget /T (agree) /FT /Btn /AP << /N << /Yes 3 0 R "
                              "/Off 4 0 R >> >> /V /Yes /AS /Yes >>"));
  // Both state streams end up marked as form XObjects, not just the one for the chosen state.
  for (int stream : {3, 4}) {
    TPDFDictionary* dict = PDFCast<TPDFStream>(f.Store.FindObject(stream, 0))->GetDictionary();
    EXPECT_EQ(dict->StringValue("Type"), "XObject");
    EXPECT_EQ(dict->StringValue("Subtype"), "Form");
  }
  // Filling in those entries alters the streams, so they count as changed along with the field.
  EXPECT_EQ(f.Store.Changed, (std::set<int>{2, 3, 4}));

  // "On" has no appearance here: /V still takes it, but /AS drops to Off. Reading then returns
  // "On", which shows that the value comes from /V and not from /AS.
  EXPECT_EQ(SetFormFieldValue(&f.Form, 1, u"On"), 1);
  TPDFDictionary* field = f.Store.Dict(2);
  EXPECT_EQ(field->StringValue("V"), "On");
  EXPECT_EQ(field->StringValue("AS"), "Off");
  EXPECT_EQ(U8(GetFormFieldValue(&f.Form, 1)), "On");
}

// Each kid offers one state of its own: a in object 3, b in 4, and c in 5, which lists it under /D
// and has no /Off appearance.
TEST(FieldValue, RadioGroupTurnsOnOneWidget) {
  TFormFixture f({{1, "<< /Fields [2 0 R] >>"},
                  {2, "<< /T (r) /FT /Btn /Ff 49152 /Kids [3 0 R 4 0 R 5 0 R] >>"},
                  {3, "<< /Subtype /Widget /AS /a /AP << /N << /a 6 0 R /Off 6 0 R >> >> >>"},
                  {4, "<< /Subtype /Widget /AP << /N << /b 6 0 R /Off 6 0 R >> >> >>"},
                  {5, "<< /Subtype /Widget /AP << /D << /c 6 0 R >> >> >>"},
                  {6, "<< >> stream"}});
  EXPECT_EQ(SetFormFieldValue(&f.Form, 1, u"b"), 1);
  EXPECT_EQ(f.Store.Dict(3)->StringValue("AS"), "Off");
  EXPECT_EQ(f.Store.Dict(4)->StringValue("AS"), "b");
  // Object 5 had no /AS and has no Off appearance, yet /AS /Off is written to it all the same.
  EXPECT_EQ(f.Store.Dict(5)->StringValue("AS"), "Off");
  // The group gets only /V; the /AS entries belong to its widgets.
  EXPECT_EQ(f.Store.Text(2),
            f.Store.Canonical("<< /T (r) /FT /Btn /Ff 49152 /Kids [3 0 R 4 0 R 5 0 R] /V /b >>"));

  // A state found only among the down appearances still counts.
  EXPECT_EQ(SetFormFieldValue(&f.Form, 1, u"c"), 1);
  // The widget chosen by the previous call has to be switched off, or two buttons would show as
  // on.
  EXPECT_EQ(f.Store.Dict(4)->StringValue("AS"), "Off");
  EXPECT_EQ(f.Store.Dict(5)->StringValue("AS"), "c");
  EXPECT_EQ(U8(GetFormFieldValue(&f.Form, 1)), "c");
}

// The same word can be stored as UTF-8 or with one byte per character. /V and /AS must repeat the
// exact bytes of the widget's key, because a viewer finds the appearance by comparing names;
// re-encoding the text would point /AS at a state that does not exist.
TEST(FieldValue, StateNamesBeyondAsciiMatchTheWidgetsOwnKeys) {
  const struct {
    std::string Key;
    TBytes Bytes;
  } cases[] = {{"m#C3#A4nnlich", "m\xC3\xA4nnlich"}, {"m#E4nnlich", "m\xE4nnlich"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Key);
    TFormFixture f({{1, "<< /Fields [2 0 R] >>"},
                    {2, "<< /T (g) /FT /Btn /Ff 49152 /Kids [3 0 R 4 0 R] >>"},
                    {3, "<< /Subtype /Widget /AP << /N << /" + c.Key + " 5 0 R /Off 5 0 R >> >> >>"},
                    {4, "<< /Subtype /Widget /AP << /N << /weiblich 5 0 R >> >> >>"},
                    {5, "<< >> stream"}});
    ASSERT_EQ(SetFormFieldValue(&f.Form, 1, u"männlich"), 1);
    EXPECT_EQ(f.Store.Dict(2)->StringValue("V"), c.Bytes);
    EXPECT_EQ(f.Store.Dict(3)->StringValue("AS"), c.Bytes);
    EXPECT_EQ(f.Store.Dict(4)->StringValue("AS"), "Off");
    EXPECT_EQ(U8(GetFormFieldValue(&f.Form, 1)), "männlich");
  }
}

// A line selects an option only when it equals the whole text, ignoring case: "11" picks index 1,
// not the option (1). The /Ff 2097152 list stores several matches in option order, so
// "blue\r\nRed" gives [0 2]. Without that flag one match is kept: "11\n1" ends as (1). For a pair
// such as [(r) (Red)], "R" matches the first string, which is also what /V receives. Unmatched
// text is stored only by the field with /Ff 393216, and then without /I.
TEST(FieldValue, ChoiceSelectsWholeLinesAndWritesValueAndIndexes) {
  const char* list = "<< /T (c) /FT /Ch /Ff 2097152 /Opt [(Red) (Green) (Blue)] >>";
  const struct {
    const char* Field;
    const char16_t* Value;
    const char* Expected;
  } cases[] = {
      {list, u"blue\r\nRed", "/V [(Red) (Blue)] /I [0 2]"},
      {list, u"green", "/V (Green) /I [1]"},
      {list, u"Purple", ""},
      {"<< /T (c) /FT /Ch /Opt [(1) (11)] >>", u"11", "/V (11) /I [1]"},
      {"<< /T (c) /FT /Ch /Opt [(1) (11)] >>", u"11\n1", "/V (1) /I [0]"},
      {"<< /T (c) /FT /Ch /Ff 393216 /Opt [[(r) (Red)] (g)] >>", u"R", "/V (r) /I [0]"},
      {"<< /T (c) /FT /Ch /Ff 393216 /Opt [[(r) (Red)] (g)] >>", u"Teal", "/V (Teal)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Field);
    SCOPED_TRACE(U8(c.Value));
    std::string field = c.Field;
    // The last two characters are the closing ">>", so this lands just inside the dictionary.
    // Every row thus starts with stale entries, and an /I that outlives the set makes the
    // comparison fail.
    field.insert(field.size() - 2, " /V (old) /I [9]");
    TFormFixture f = OneField(field);
    // The result is 1 even for "Purple", which matches nothing and merely clears /V and /I. It
    // does not tell whether an option was found.
    EXPECT_EQ(SetFormFieldValue(&f.Form, 1, c.Value), 1);
    std::string expected = c.Field;
    expected.insert(expected.size() - 2, std::string(" ") + c.Expected);
    EXPECT_EQ(f.Store.Text(2), f.Store.Canonical(expected));
  }
}

// The lines go in as Blue, red and come back as Red, Blue: option order and option spelling win
// over the caller's, and \r separates the lines.
TEST(FieldValue, MultiSelectReadsBackLineByLine) {
  TFormFixture f = OneField("<< /T (c) /FT /Ch /Ff 2097152 /Opt [(Red) (Green) (Blue)] >>");
  SetFormFieldValue(&f.Form, 1, u"Blue\nred");
  EXPECT_EQ(U8(GetFormFieldValue(&f.Form, 1)), "Red\rBlue");
}

TEST(FieldValue, TextIsWrittenAsANewTextString) {
  TFormFixture f = OneField("<< /T (t) /FT /Tx /V (old) /DA (/Helv 0 Tf) >>");
  ASSERT_EQ(SetFormFieldValue(&f.Form, 1, u"Grüße €"), 1);
  // PDFDocEncoding has all these characters, the euro sign as A0, so one byte each is enough. The
  // literal is split because the "e" would otherwise be read as another hex digit of \xDF.
  EXPECT_EQ(f.Store.Dict(2)->StringValue("V"), "Gr\xFC\xDF" "e \xA0");
  // Entries count from 0: /T, /FT and /DA move up once the old /V is gone, which leaves index 3
  // for the new one.
  EXPECT_EQ(f.Store.Dict(2)->GetEntry(3).Key->GetValue(), "V");  // removed, then added

  // GetField counts from 0, while the index passed to SetFormFieldValue counts from 1; both reach
  // object 2 here.
  ASSERT_TRUE(f.Form.GetField(0)->SetValue(u"\u4E2D", 3));
  // A character outside PDFDocEncoding turns the whole string into UTF-16, high byte first, after
  // the FEFF mark.
  EXPECT_EQ(f.Store.Dict(2)->FindValueByKeyName("V")->Output(), "<FEFF4E2D>");
  EXPECT_EQ(U8(GetFormFieldValue(&f.Form, 1)), "\u4E2D");
}

// Only the first bar splits the text, so the second one stays in the display part.
TEST(FieldValue, UserSuppliedFormatSplitsOffTheDisplayText) {
  TFormFixture f = OneField("<< /T (t) /FT /Tx >>");
  f.Form.SetFormatMode(fmUserSupplied);
  TPDFField* field = f.Form.GetField(0);
  field->SetValue(u"12.5|12,50 EUR|x");
  EXPECT_EQ(U8(field->Value()), "12.5");
  EXPECT_EQ(U8(field->FormattedValue()), "12,50 EUR|x");
  // Text without a bar must also clear the display text left by the previous call.
  field->SetValue(u"7");
  EXPECT_EQ(U8(field->FormattedValue()), "");
}

// A refused set has to leave no trace: result 0, the same object text, nothing marked as changed
// and no appearance request.
TEST(FieldValue, ButtonsSignaturesAndUnknownFieldsTakeNoValue) {
  for (const char* text : {"<< /T (p) /FT /Btn /Ff 65536 /V /On >>", "<< /T (s) /FT /Sig >>",
                           "<< /T (u) /FT /Foo /V (x) >>", "<< /T (n) >>"}) {
    SCOPED_TRACE(text);
    TFormFixture f = OneField(text);
    TRecordingBuilder builder;
    f.Form.SetAppearanceBuilder(&builder);
    const std::string before = f.Store.Text(2);
    EXPECT_EQ(SetFormFieldValue(&f.Form, 1, u"x"), 0);
    EXPECT_EQ(f.Store.Text(2), before);
    EXPECT_TRUE(f.Store.Changed.empty());
    EXPECT_TRUE(builder.Own.empty());
  }
}

// The widgets of this text field have indexes of their own, 2 and 3, after the field itself at 1.
// Setting through a widget without /T writes to the parent.
TEST(FieldValue, UnnamedWidgetKidSetsItsFieldsValue) {
  TFormFixture f({{1, "<< /Fields [2 0 R] >>"},
                  {2, "<< /T (field) /FT /Tx /V (old) /Kids [3 0 R 4 0 R] >>"},
                  {3, "<< /Subtype /Widget /Parent 2 0 R /V (stale) >>"},
                  {4, "<< /Subtype /Widget /Parent 2 0 R >>"}});
  TRecordingBuilder builder;
  f.Form.SetAppearanceBuilder(&builder);
  // The trailing dot comes from the kid's missing name: parent title, dot, nothing.
  ASSERT_EQ(U8(GetFormFieldTitle(&f.Form, 2)), "field.");
  EXPECT_EQ(SetFormFieldValue(&f.Form, 2, u"new"), 1);
  EXPECT_EQ(f.Store.Dict(2)->StringValue("V"), "new");
  // The kid's own /V is removed, so that it cannot contradict the value now held by the parent.
  EXPECT_EQ(f.Store.Dict(3)->FindValueByKeyName("V"), nullptr);
  for (int index = 1; index <= 3; ++index) EXPECT_EQ(U8(GetFormFieldValue(&f.Form, index)), "new");
  // The request is made once, for the parent's kids, although the call named just one of them.
  EXPECT_EQ(builder.Kids, std::vector<TWideText>{u"field"});
}

// The value is written in every row; the flag decides only whether the builder is asked. The third
// row reaches its false through a reference to object 3.
TEST(FieldValue, NeedAppearancesTrueLeavesAppearancesToViewers) {
  const struct {
    const char* Form;
    bool Rebuilt;
  } cases[] = {
      {"<< /Fields [2 0 R] >>", true},
      {"<< /Fields [2 0 R] /NeedAppearances false >>", true},
      {"<< /Fields [2 0 R] /NeedAppearances 3 0 R >>", true},
      {"<< /Fields [2 0 R] /NeedAppearances true >>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Form);
    TFormFixture f({{1, c.Form}, {2, "<< /T (t) /FT /Tx >>"}, {3, "false"}});
    TRecordingBuilder builder;
    f.Form.SetAppearanceBuilder(&builder);
    const std::string form = f.Store.Text(1);
    EXPECT_EQ(SetFormFieldValue(&f.Form, 1, u"v"), 1);
    EXPECT_EQ(f.Store.Dict(2)->StringValue("V"), "v");
    EXPECT_EQ(builder.Own.size(), c.Rebuilt ? 1u : 0u);
    // Setting a value must not touch the form dictionary, in particular its /NeedAppearances
    // entry.
    EXPECT_EQ(f.Store.Text(1), form);
  }
}

}  // namespace
}  // namespace quarvel::pdf
