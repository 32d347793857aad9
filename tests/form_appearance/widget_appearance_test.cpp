// The appearance streams that setting a field's value writes: geometry of
// text, combs, lists and rotations, the frame, fonts, and the fields that
// keep the appearance they have.
#include <gtest/gtest.h>

#include "tests/form_appearance/appearance_fixture.h"

namespace quarvel::pdf {
namespace {

constexpr double kHelveticaWidth1 = 0.556;  // "1" per point of size

// The size 0 in DA asks for a computed size, so tests that use this helper read the size back from
// the Tf line instead of assuming one.
std::string TextField(const std::string& extra, const std::string& rect = "[0 0 200 20]") {
  return "<< /FT /Tx /T (t) /Type /Annot /Subtype /Widget /Rect " + rect +
         " /DA (/Helv 0 Tf 0 g) " + extra + " >>";
}

TEST(WidgetAppearance, AutoSizedSingleLineFitsHeightAndWidth) {
  TAppearanceForm form(TextField(""));
  ASSERT_EQ(form.Set(u"Hello"), 1);
  TPDFStream* normal = form.Normal();
  ASSERT_NE(normal, nullptr);
  TPDFDictionary* dict = normal->GetDictionary();
  EXPECT_EQ(dict->FindValueByKeyName("BBox")->Output(), form.Store().Canonical("[0 0 200 20]"));
  EXPECT_EQ(dict->FindValueByKeyName("Matrix")->Output(), form.Store().Canonical("[1 0 0 1 0 0]"));
  EXPECT_EQ(dict->StringValue("Subtype"), "Form");
  EXPECT_EQ(dict->StringValue("Filter"), "FlateDecode");
  // The field came without an MK dictionary; building the appearance adds one.
  EXPECT_NE(form.Store().Dict(2)->FindValueByKeyName("MK"), nullptr);

  const std::string content = form.Content();
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // check.
  EXPECT_EQ(content.rfind("/Tx BMC q ", 0), 0u) << content;
  EXPECT_NE(content.find(" Q EMC"), std::string::npos);
  EXPECT_EQ(content.find(" re\n"), std::string::npos) << "no border or background: " << content;
  const auto tf = Operands(content, "Tf");
  ASSERT_EQ(tf.size(), 1u);
  EXPECT_NEAR(tf[0][0], 13.32, 1e-9);  // (20 - 2) * 0.74, far below the width limit
  const auto tm = Operands(content, "Tm");
  ASSERT_EQ(tm.size(), 1u);
  // Tm takes six operands; index 4 is the x of the text origin and index 5 the y.
  EXPECT_EQ(tm[0][4], 2);
  EXPECT_EQ(Shown(content), std::vector<std::string>{"Hello"});

  // A long value is sized by the width instead: 196 points wide.
  ASSERT_EQ(form.Set(u"A value far too long to stand in two hundred points at that size"), 1);
  const std::string longer = form.Content();
  const double size = Operands(longer, "Tf")[0][0];
  // 13.32 is what the height allows, so anything below it shows that the width decided. The size
  // must not sink under 4, even if the text then runs past the box.
  EXPECT_LT(size, 13.32);
  EXPECT_GE(size, 4);
}

TEST(WidgetAppearance, QuaddingPlacesTheLine) {
  // "12" is 2 * 0.556 * size wide; Q 1 centres it on 100, Q 2 ends it at 198.
  for (const auto& [q, anchor] : {std::pair{1, 100.0}, std::pair{2, 198.0}}) {
    SCOPED_TRACE(q);
    TAppearanceForm form(TextField("/Q " + std::to_string(q)));
    ASSERT_EQ(form.Set(u"12"), 1);
    const std::string content = form.Content();
    const double size = Operands(content, "Tf")[0][0];
    const double width = 2 * kHelveticaWidth1 * size;
    const double x = Operands(content, "Tm")[0][4];
    // Tm gives the left end of the line, so half the width is added to reach its centre and the
    // whole width to reach its right end.
    EXPECT_NEAR(q == 1 ? x + width / 2 : x + width, anchor, 1e-3);
  }
}

TEST(WidgetAppearance, CombCellsFromTheStartOrTheEnd) {
  // MaxLen 5 over 100 points: cells 20 wide, centred at 10, 30, ... 90.
  for (const auto& [q, centres] : {std::pair{0, std::vector<double>{10, 30}},
                                   std::pair{2, std::vector<double>{70, 90}}}) {
    SCOPED_TRACE(q);
    // Flag 16777216 (1 << 24) makes the field a comb. With Q 2 the text takes the last cells: two
    // characters skip three cells of 20, so the first is centred at 3 * 20 + 10 = 70.
    TAppearanceForm form(TextField("/Ff 16777216 /MaxLen 5 /Q " + std::to_string(q) +
                                       " /MK << /BC [0] >>",
                                   "[0 0 100 20]"));
    ASSERT_EQ(form.Set(u"12"), 1);
    const std::string content = form.Content();
    const double size = Operands(content, "Tf")[0][0];
    const auto tm = Operands(content, "Tm");
    // Each character is placed by a Tm of its own.
    ASSERT_EQ(tm.size(), 2u) << content;
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_NEAR(tm[i][4] + kHelveticaWidth1 * size / 2, centres[i], 1e-3);
    }
    EXPECT_EQ(Shown(content), (std::vector<std::string>{"1", "2"}));
    // The border and the cell dividers at 0, 20, 40, 60 and 80.
    const auto lines = Operands(content, "l S");
    // A line is written as "x y m x y l S", so operand 0 is the x where it starts.
    ASSERT_EQ(lines.size(), 5u);
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i][0], 20.0 * static_cast<double>(i));
  }
}

TEST(WidgetAppearance, EachRotationTurnsTheBox) {
  // BoxW is the width the text sees: a quarter turn swaps the sides, so 100 by 20 becomes 20 wide.
  // -90 counts as 270, and 45, being no multiple of 90, leaves the box unturned.
  const struct {
    int R;
    std::string Matrix;
    double BoxW;
  } cases[] = {
      {90, "0 1 -1 0 100 0", 20},
      {180, "-1 0 0 -1 100 20", 100},
      {270, "0 -1 1 0 0 20", 20},
      {-90, "0 -1 1 0 0 20", 20},
      {45, "", 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.R);
    TAppearanceForm form(TextField("/Q 1 /MK << /R " + std::to_string(c.R) + " >>", "[0 0 100 20]"));
    ASSERT_EQ(form.Set(u"x"), 1);
    const std::string content = form.Content();
    // The BBox stays as the Rect has it; the turn is done by the cm in the content. For 90 degrees
    // that matrix takes (x, y) to (100 - y, x), which lays a box 20 wide and 100 high exactly over
    // the 100 by 20 one.
    EXPECT_EQ(form.Normal()->GetDictionary()->FindValueByKeyName("BBox")->Output(), form.Store().Canonical("[0 0 100 20]"));
    if (c.Matrix.empty()) {
      EXPECT_EQ(content.find("cm"), std::string::npos);
    } else {
      EXPECT_EQ(content.rfind("/Tx BMC q " + c.Matrix + "\ncm\n", 0), 0u) << content;
    }
    // Centred in the turned box.
    const double size = Operands(content, "Tf")[0][0];
    // "x" is 0.5 wide per point of size in Helvetica.
    EXPECT_NEAR(Operands(content, "Tm")[0][4] + 0.5 * size / 2, c.BoxW / 2, 1e-3);
  }
}

TEST(WidgetAppearance, InsetBorderAndBevels) {
  TAppearanceForm form(TextField("/BS << /W 1 /S /I >> /MK << /BC [0] >>"));
  ASSERT_EQ(form.Set(u"x"), 1);
  const std::string content = form.Content();
  // A stroke lies half on each side of its path, so a border 1 wide is drawn 0.5 in from the edge
  // to stay inside the box.
  EXPECT_NE(content.find("0 G\n1 1 1 rg\n10 M 1 w 0 J 0 j\n[] 0 d\n0.5 0.5 199 19 re\nS\n"), std::string::npos)
      << content;
  // The darker band runs along the left and top, between 1 and 2 points in, right inside the
  // border.
  EXPECT_NE(content.find("0.5 g\n1 19 m\n199 19 l\n198 18 l\n2 18 l\n2 2 l\n1 1 l\nf\n"),
            std::string::npos);
  // The lighter band closes the frame along the bottom and right; the two meet at the corners (1,
  // 1) and (199, 19).
  EXPECT_NE(content.find("0.7 g\n1 1 m\n2 2 l\n198 2 l\n198 18 l\n199 19 l\n199 1 l\nf\n"),
            std::string::npos);
  // A plain frame starts the text at 2, which here is the inner edge of the bevel, so the text has
  // to move further in.
  EXPECT_EQ(Operands(content, "Tm")[0][4], 6);  // the inset is three border widths
}

TEST(WidgetAppearance, BackgroundAndColoursFromMKAndDA) {
  TAppearanceForm form(
      "<< /FT /Tx /T (t) /Subtype /Widget /Rect [0 0 50 20] /DA (/Helv 9 Tf 0 0 1 rg) "
      "/MK << /BG [1 1 0] /BC [0 0 0 1] >> /BS << /W 2 /S /D /D [2] >> >>");
  ASSERT_EQ(form.Set(u"x"), 1);
  const std::string content = form.Content();
  // The background covers the whole box and comes before the border, which would otherwise be
  // painted over. It is written with a solid line state; the dash follows with the border.
  EXPECT_NE(content.find("1 1 0 rg\n10 M 2 w 0 J 0 j\n[] 0 d\n0 0 50 20 re\nf\n"), std::string::npos)
      << content;
  // Four components in BC select CMYK, hence K. The single dash length 2 also serves as the gap,
  // and the width of 2 moves the path in by 1.
  EXPECT_NE(content.find("0 0 0 1 K\n[ 2 2 ] 0 d\n1 1 48 18 re\nS\n"), std::string::npos);
  EXPECT_NE(content.find("/Helv 9 Tf\n0 0 1 rg\n"), std::string::npos);
}

TEST(WidgetAppearance, MultilineTextWrapsInsideTheBox) {
  // Flag 4096 (1 << 12) makes the field multiline.
  TAppearanceForm form(TextField("/Ff 4096", "[0 0 100 80]"));
  ASSERT_EQ(form.Set(u"one two three four five six seven eight\nnine"), 1);
  const std::string content = form.Content();
  const auto tm = Operands(content, "Tm");
  const double size = Operands(content, "Tf")[0][0];
  ASSERT_GE(tm.size(), 3u) << content;
  // The computed size of multiline text stops at 12, however much room is left.
  EXPECT_LE(size, 12);
  for (size_t i = 0; i < tm.size(); ++i) {
    EXPECT_EQ(tm[i][4], 2);  // r + b
    if (i > 0) {
      // Baselines are one font box height apart: at size 10 that is 11.56 points.
      EXPECT_NEAR(tm[i - 1][5] - tm[i][5], (931 + 225) * size / 1000, 1e-3);
    }
  }
  // The last baseline is still above the bottom edge, so the chosen size fits the wrapped text in
  // height as well.
  EXPECT_GT(tm.back()[5], 0);
  EXPECT_EQ(Shown(content).back(), "nine");  // the line break starts a line

  // A fixed size wraps at that size.
  TAppearanceForm fixed(
      "<< /FT /Tx /T (t) /Subtype /Widget /Rect [0 0 100 80] /Ff 4096 /DA (/Helv 10 Tf 0 g) >>");
  ASSERT_EQ(fixed.Set(u"one two three four five six seven eight nine"), 1);
  const std::string fixedContent = fixed.Content();
  EXPECT_EQ(Operands(fixedContent, "Tf")[0][0], 10);
  for (const std::string& line : Shown(fixedContent)) {
    EXPECT_LE(line.size(), 20u) << line;  // 96.5 points of Helvetica at 10
  }
}

TEST(WidgetAppearance, ListBoxScrollsToTheSelectionAndHighlightsIt) {
  // A font box 1000 units high makes a line exactly 10 points at size 10.
  std::string opts;
  for (int i = 1; i <= 10; ++i) opts += "(o" + std::to_string(i) + ") ";
  TAppearanceForm form(
      "<< /FT /Ch /T (l) /Subtype /Widget /Rect [0 0 100 40] /DA (/F1 10 Tf 0 g) /Opt [" + opts +
          "] >>",
      {{11, "<< /Type /Font /Subtype /Type1 /BaseFont /Custom /FontBBox [0 -200 1000 800] >>"}},
      "<< /Font << /F1 11 0 R >> >>");
  ASSERT_EQ(form.Set(u"o9"), 1);
  // TI is the zero-based index of the first line shown. The 38 points inside the frame hold three
  // whole lines, so o9, at index 8, becomes the third row when the list starts at 6.
  EXPECT_EQ(form.Store().Dict(2)->FindValueByKeyName("TI")->Output(), "6");
  const std::string content = form.Content();
  // The fourth row is only partly inside the box but is drawn all the same.
  EXPECT_EQ(Shown(content), (std::vector<std::string>{"o7", "o8", "o9", "o10"}));
  // The highlight covers the third row, whose baseline is 40 - 10 - 1 - 20.
  EXPECT_NE(content.find("0.6 0.7569 0.8549 rg\n"), std::string::npos) << content;
  const auto re = Operands(content, "re");
  ASSERT_EQ(re.size(), 1u);
  // The operands are x, y, width and height: the bar leaves one point free at the left and right.
  EXPECT_EQ(re[0], (std::vector<double>{1, 9, 98, 10}));
}

TEST(WidgetAppearance, ComboBoxShowsTheWholeLineMatch) {
  // Flag 131072 (1 << 17) makes a combo box of the choice field; 393216 adds 262144 (1 << 18),
  // which makes it editable.
  const struct {
    const char* Flags;
    const char16_t* Value;
    std::vector<std::string> Shown;
  } cases[] = {
      // "11" is its own option, never a longer line holding "1".
      {"131072", u"11", {"Eleven"}},
      {"131072", u"1", {"One"}},
      // A value that is no option: shown by an editable combo box only.
      {"393216", u"free text", {"free text"}},
      {"131072", u"free text", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Value));
    // Each option is a pair of export value and shown text, so setting "11" has to show "Eleven".
    TAppearanceForm form(std::string("<< /FT /Ch /T (c) /Subtype /Widget /Rect [0 0 100 20] ") +
                         "/DA (/Helv 0 Tf 0 g) /Ff " + c.Flags +
                         " /Opt [[(1) (One)] [(11) (Eleven)]] >>");
    // Setting succeeds even for a value that is no option; only the shown text differs.
    ASSERT_EQ(form.Set(c.Value), 1);
    EXPECT_EQ(Shown(form.Content()), c.Shown);
  }
}

TEST(WidgetAppearance, PasswordIsMaskedButKeptInTheValue) {
  TAppearanceForm form(TextField("/Ff 8192"));
  ASSERT_EQ(form.Set(u"secret"), 1);
  // One asterisk stands for each character of the value.
  EXPECT_EQ(Shown(form.Content()), std::vector<std::string>{"******"});
  EXPECT_EQ(U8(GetFormFieldValue(&form.Form(), 1)), "secret");
}

TEST(WidgetAppearance, UnknownFontSwitchesToHelvetica) {
  // A name the resources lack, another such name that is commonly used for ZapfDingbats, and a DA
  // that selects no font at all.
  for (const char* da : {"/Nope 0 Tf 0 g", "/ZaDb 0 Tf 0 g", "0 g"}) {
    SCOPED_TRACE(da);
    TAppearanceForm form(
        std::string("<< /FT /Tx /T (t) /Subtype /Widget /Rect [0 0 100 20] /DA (") + da + ") >>",
        {}, "<< >>");
    ASSERT_EQ(form.Set(u"x"), 1);
    // DR starts out empty, so a Helv entry found here was added while the appearance was built.
    TPDFDictionary* dr = form.Form().DRDict();
    auto* fonts = PDFCast<TPDFDictionary>(form.Store().Resolve(dr->FindValueByKeyName("Font")));
    ASSERT_NE(fonts, nullptr);
    auto* helv = PDFCast<TPDFDictionary>(form.Store().Resolve(fonts->FindValueByKeyName("Helv")));
    ASSERT_NE(helv, nullptr);
    EXPECT_EQ(helv->StringValue("BaseFont"), "Helvetica");
    // DA is rewritten to the new font but keeps size 0, so later values are still sized to fit.
    EXPECT_NE(form.Store().Dict(2)->StringValue("DA").find("/Helv 0 Tf"), std::string::npos);
    EXPECT_NE(form.Content().find("/Helv "), std::string::npos);
  }
}

TEST(WidgetAppearance, ResourceNamesAreWrittenAsNames) {
  // #20 is a space and #28 an opening parenthesis. Written out raw, they would end the name early
  // and start a string, so the content has to carry the escaped form.
  TAppearanceForm form(
      "<< /FT /Tx /T (t) /Subtype /Widget /Rect [0 0 100 20] /DA (/F#20#281 10 Tf /S#20p cs 0.5 scn) >>",
      {}, "<< /Font << /F#20#281 10 0 R >> >>");
  ASSERT_EQ(form.Set(u"x"), 1);
  const std::string content = form.Content();
  // The rest of DA follows the font line with its operators in their order.
  EXPECT_NE(content.find("/F#20#281 10 Tf\n/S#20p cs 0.5 scn\n"), std::string::npos) << content;
}

TEST(WidgetAppearance, StringsAndNumbersAreWrittenSafely) {
  // The odd corners and the centring make the computed positions long fractions, which the check
  // on decimals below needs.
  TAppearanceForm form(TextField("/Q 1", "[0.123456 0 100.987654 19.1]"));
  ASSERT_EQ(form.Set(u"a(b)c\\d"), 1);
  const std::string content = form.Content();
  EXPECT_EQ(Shown(content), std::vector<std::string>{"a\\(b\\)c\\\\d"});
  // Matches five or more decimals, so four are the most a number may have.
  const std::regex tooPrecise(R"([0-9]\.[0-9]{5,})");
  EXPECT_FALSE(std::regex_search(content, tooPrecise)) << content;
}

TEST(WidgetAppearance, FieldsThatKeepTheirAppearance) {
  // Check boxes with states, push buttons (their icons) and signed
  // signatures are left as they are; so is a widget without area.
  const std::string cases[] = {
      "<< /FT /Btn /T (c) /Subtype /Widget /Rect [0 0 10 10] /AP << /N << /Yes 3 0 R /Off 4 0 R >> >> >>",
      "<< /FT /Btn /Ff 65536 /T (p) /Subtype /Widget /Rect [0 0 10 10] /AP << /N 3 0 R >> >>",
      "<< /FT /Sig /T (s) /Subtype /Widget /Rect [0 0 10 10] /V << /Type /Sig >> /AP << /N 3 0 R >> >>",
      "<< /FT /Tx /T (t) /Subtype /Widget /Rect [0 0 0 10] /AP << /N 3 0 R >> >>",
  };
  for (const std::string& field : cases) {
    SCOPED_TRACE(field);
    TAppearanceForm form(field, {{3, "<< /BBox [0 0 10 10] >> stream icon"}, {4, "<< >> stream off"}});
    form.Set(u"Yes");
    // Taken after Set, so the comparison covers the explicit update alone; the two stream checks
    // below cover both calls.
    const std::string before = form.Store().Text(3);
    // Leaving a field as it is still counts as success.
    EXPECT_EQ(UpdateFormFieldAppearance(&form.Form(), 1), 1);
    EXPECT_EQ(form.Store().Text(3), before);
    EXPECT_EQ(PDFCast<TPDFStream>(form.Store().FindObject(3, 0))->GetDecodedStream(), "icon");
    EXPECT_EQ(PDFCast<TPDFStream>(form.Store().FindObject(4, 0))->GetDecodedStream(), "off");
  }
}

TEST(WidgetAppearance, ExistingStreamIsReusedAndKidsAreRebuilt) {
  // A text field whose two widgets are kids without names of their own.
  TAppearanceForm form("<< /FT /Tx /T (p) /DA (/Helv 0 Tf 0 g) /Kids [3 0 R 4 0 R] >>",
                       {{3, "<< /Subtype /Widget /Parent 2 0 R /Rect [0 0 100 20] /AP << /N 5 0 R >> >>"},
                        {4, "<< /Subtype /Widget /Parent 2 0 R /Rect [0 0 60 30] >>"},
                        {5, "<< >> stream old"}});
  // The field is a parent here, so the value set on it has to reach both kids.
  ASSERT_EQ(GetFormFieldType(&form.Form(), 1), ftParent);
  ASSERT_EQ(form.Set(u"both"), 1);
  // Same stream object, not just equal content: object 5 is rewritten in place, so references to
  // it stay good.
  EXPECT_EQ(form.Normal(3), PDFCast<TPDFStream>(form.Store().FindObject(5, 0)));
  EXPECT_EQ(Shown(form.Content(3)), std::vector<std::string>{"both"});
  EXPECT_EQ(Shown(form.Content(4)), std::vector<std::string>{"both"});
  // Each kid is laid out by its own Rect, not by that of its sibling.
  EXPECT_EQ(form.Normal(4)->GetDictionary()->FindValueByKeyName("BBox")->Output(), form.Store().Canonical("[0 0 60 30]"));
}

TEST(WidgetAppearance, ChoiceFieldShowsItsValueInEveryWidget) {
  TAppearanceForm form("<< /FT /Ch /Ff 131072 /T (c) /DA (/Helv 0 Tf 0 g) /Opt [(a) (b)] /Kids [3 0 R 4 0 R] >>",
                       {{3, "<< /Subtype /Widget /Parent 2 0 R /Rect [0 0 100 20] >>"},
                        {4, "<< /Subtype /Widget /Parent 2 0 R /Rect [0 0 60 30] >>"}});
  // Options given as plain strings are both value and shown text.
  ASSERT_EQ(form.Set(u"b"), 1);
  EXPECT_EQ(Shown(form.Content(3)), std::vector<std::string>{"b"});
  EXPECT_EQ(Shown(form.Content(4)), std::vector<std::string>{"b"});
}

TEST(WidgetAppearance, NeedAppearancesLeavesStreamsAlone) {
  TAppearanceForm form(TextField("/AP << /N 3 0 R >>"), {{3, "<< >> stream old"}});
  // The flag has to be in the form dictionary before the value is set, since setting is what would
  // redraw the stream.
  form.Form().FormDict()->Add("NeedAppearances", form.Store().Structure().NewBoolean(true));
  ASSERT_EQ(form.Set(u"new"), 1);
  EXPECT_EQ(form.Content(), "old");
}

TEST(WidgetAppearance, HostileSizesCostNothing) {
  // A font without a box or widths, a MaxLen of two billion, and a value
  // of a hundred thousand characters.
  const std::string zeroFont =
      "<< /Type /Font /Subtype /Type1 /BaseFont /Zero /FontBBox [0 0 0 0] /FirstChar 0 "
      "/LastChar 2000000000 /Widths [0 0 0] >>";
  const std::string fields[] = {
      "/Ff 16777216 /MaxLen 2147483647",
      "/Ff 4096",
      "",
      "/Ff 16777216 /MaxLen 3",
  };
  const std::u16string value(100000, u'w');
  for (const std::string& flags : fields) {
    SCOPED_TRACE(flags);
    TAppearanceForm form("<< /FT /Tx /T (t) /Subtype /Widget /Rect [0 0 100 20] /DA (/Z 0 Tf 0 g) "
                         "/MK << /BC [0] >> " + flags + " >>",
                         {{11, zeroFont}}, "<< /Font << /Z 11 0 R >> >>");
    ASSERT_EQ(form.Set(value), 1);
    const std::string content = form.Content();
    EXPECT_FALSE(content.empty());
    // At most 64 bytes of content per character, so output grows no faster than the value.
    EXPECT_LT(content.size(), 64 * value.size());
    // The number of dividers must not follow MaxLen, which would ask for two billion lines in a
    // box 100 points wide.
    EXPECT_LE(Operands(content, "l S").size(), 100u);
  }

  // A comb as wide as a billion points with a hundred million cells draws
  // its border, not a line per cell.
  TAppearanceForm wide(TextField("/Ff 16777216 /MaxLen 100000000 /MK << /BC [0] >>", "[0 0 1000000000 20]"));
  ASSERT_EQ(wide.Set(u"12"), 1);
  EXPECT_LT(wide.Content().size(), 2000u);
}

}  // namespace
}  // namespace quarvel::pdf
