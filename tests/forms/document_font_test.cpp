// Document fonts: metrics and widths read from font dictionaries, the
// standard fonts the writer creates, the bytes that encode text, and
// damaged dictionaries that must stay cheap and safe.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "pdf/forms/document_font.h"
#include "tests/forms/form_fixture.h"

namespace quarvel::pdf {
namespace {

// The font dictionary is object 1; more objects may follow.
struct TFontFixture {
  // Member order matters here: Store is declared before Font, so it is built before Font's
  // initialiser binds to it, and the body reads object 1 only once both exist. Swapping the two
  // members would hand Font a store that is not yet constructed.
  explicit TFontFixture(std::map<int, std::string> objects) : Store(objects) { Font.PopulateFromIndRef({1, 0}); }
  TTestStore Store;
  TPDFFont Font{Store, "F1"};
};

// Two uppercase digits per byte with single spaces between, so the bytes 0x41 0x80 give "41 80"
// and empty input gives an empty string.
std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  // The loop variable is unsigned because plain char may be signed: 0x80 would then shift to a
  // negative number and index before kDigits.
  for (unsigned char c : bytes) {
    if (!hex.empty()) hex.push_back(' ');
    hex.push_back(kDigits[c >> 4]);
    hex.push_back(kDigits[c & 15]);
  }
  return hex;
}

// A ToUnicode stream with the given codespace and mapping blocks.
std::string ToUnicode(std::string_view codespace, std::string_view mappings) {
  // The caller passes the codespace as bare <low> <high> pairs, while the mapping text must bring
  // its own count and its begin and end operators.
  return "<< >> stream\n/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
         "/CMapType 2 def\n1 begincodespacerange " +
         std::string(codespace) + " endcodespacerange\n" + std::string(mappings) + "\nendcmap end end\n";
}

// Unit is a UTF-16 unit of text, not a character code. CharWidth finds the code itself, so the
// euro sign is checked as U+20AC although WinAnsi stores it at 0x80.
struct TWidthCheck {
  char16_t Unit;
  int32_t Width;
};

// Each row is one set of objects and what the font must report after reading object 1. Rows that
// leave out a descriptor, a box or widths pin the fallback: a standard row's values where the name
// matches one, otherwise zeros.
TEST(DocumentFont, ReadsKindMetricsAndWidths) {
  const struct {
    const char* Name;
    std::map<int, std::string> Objects;
    TPDFFontType Kind;
    int32_t FirstChar, LastChar;
    // The order differs from FontBBox, which is left, bottom, right, top. The box [-10 -20 1000
    // 900] therefore appears here as {-10, 900, 1000, -20}, and in that row the descriptor's box
    // wins over the font dictionary's own [1 2 3 4].
    TPDFFontBound Bound;  // Left Top Right Bottom
    int32_t Ascent, Descent;
    // Widths count from FirstChar. With FirstChar 32 and [250 333 408], '!' is code 33, the second
    // entry, 333; '#' is code 35, past LastChar 34, and measures 0.
    std::vector<TWidthCheck> Widths;
  } cases[] = {
      {"standard Helvetica without descriptor",
       {{1, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"}},
       TPDFFontType::Standard, 24, 255, {-166, 931, 1000, -225}, 718, -207,
       {{u'A', 667}, {u' ', 278}, {0x00A0, 278}, {u'€', 556}, {0x4E00, 0}}},
      {"MT suffix stripped before matching the standard row",
       {{1, "<< /Subtype /Type1 /BaseFont /Arial-BoldMT /Encoding /WinAnsiEncoding >>"}},
       TPDFFontType::Standard, 24, 255, {-170, 962, 1003, -228}, 718, -207, {{u'A', 722}}},
      {"dictionary widths replace the standard ones",
       {{1, "<< /Subtype /Type1 /BaseFont /Times-Roman /FirstChar 65 /LastChar 66 /Widths [100 200] >>"}},
       TPDFFontType::Standard, 65, 66, {-168, 898, 1000, -218}, 683, -217,
       {{u'A', 100}, {u'B', 200}, {u'C', 0}, {u' ', 0}}},
      {"TrueType with descriptor and no Encoding",
       {{1, "<< /Subtype /TrueType /BaseFont /ABCDEF+Frutiger /FirstChar 32 /LastChar 34 "
            "/Widths [250 333 408] /FontBBox [1 2 3 4] /FontDescriptor 2 0 R >>"},
        {2, "<< /Ascent 891 /Descent -216 /FontBBox [-10 -20 1000 900] /FontFamily (Frutiger) "
            "/FontFile2 3 0 R >>"},
        {3, "<< >> stream"}},
       TPDFFontType::TrueTypeRef, 32, 34, {-10, 900, 1000, -20}, 891, -216,
       {{u' ', 250}, {u'!', 333}, {u'"', 408}, {u'#', 0}, {u'\x1F', 0}}},
      {"descriptor without ascent takes a matching standard row's",
       {{1, "<< /Subtype /Type1 /BaseFont /Helvetica /FontDescriptor << /Flags 32 >> >>"}},
       TPDFFontType::Type1, 0, 0, {}, 718, -207, {{u'A', 0}}},
      {"Type3 keeps its own box",
       {{1, "<< /Subtype /Type3 /FontBBox [0 0 750 750] /FirstChar 65 /LastChar 65 /Widths [750] "
            "/Encoding << /Differences [65 /A] >> >>"}},
       TPDFFontType::Type3, 65, 65, {0, 750, 750, 0}, 0, 0, {{u'A', 750}}},
      {"FontBBox with a non-number is ignored",
       {{1, "<< /Subtype /TrueType /FontBBox [0 0 /x 1] >>"}}, TPDFFontType::TrueTypeRef, 0, 0, {}, 0, 0, {}},
      {"built-in CJK widths",
       {{1, "<< /Subtype /Type0 /BaseFont /HeiseiKakuGo-W5-UniJIS-UCS2-H /Encoding /UniJIS-UCS2-H "
            "/DescendantFonts [<< /Subtype /CIDFontType0 /BaseFont /HeiseiKakuGo-W5 >>] >>"}},
       TPDFFontType::CJK, 0, 0, {}, 0, 0,
       {{u'A', 637}, {0x4E00, 1000}}},
      {"a reference to a non-dictionary", {{1, "[1 2 3]"}}, TPDFFontType::Unknown, 0, 0, {}, 0, 0,
       {{u'A', 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TFontFixture f(c.Objects);
    EXPECT_EQ(f.Font.FontType(), c.Kind);
    EXPECT_EQ(f.Font.FirstChar(), c.FirstChar);
    EXPECT_EQ(f.Font.LastChar(), c.LastChar);
    // The edges are compared one by one, so a failure shows which of them was read from the wrong
    // place in the box.
    EXPECT_EQ(f.Font.Bound().Left, c.Bound.Left);
    EXPECT_EQ(f.Font.Bound().Bottom, c.Bound.Bottom);
    EXPECT_EQ(f.Font.Bound().Right, c.Bound.Right);
    EXPECT_EQ(f.Font.Bound().Top, c.Bound.Top);
    EXPECT_EQ(f.Font.Ascent(), c.Ascent);
    EXPECT_EQ(f.Font.Descent(), c.Descent);
    // The cast prints the unit as a number, which also identifies units that have no visible
    // glyph.
    for (const TWidthCheck& w : c.Widths) EXPECT_EQ(f.Font.CharWidth(w.Unit), w.Width) << int(w.Unit);
  }
}

// Runs one font object through three dictionaries in turn, so that values left over from an
// earlier read would show.
TEST(DocumentFont, ReadsNamesFlagsAndReference) {
  TFontFixture f({{1, "<< /Subtype /TrueType /BaseFont /ABCDEF+Frutiger /FontDescriptor 2 0 R >>"},
                  {2, "<< /FontFamily (Frutiger) /FontFile2 3 0 R >>"},
                  {3, "<< >> stream"}});
  EXPECT_EQ(f.Font.Name(), "F1");
  EXPECT_EQ(f.Font.FontName(), "ABCDEF+Frutiger");
  EXPECT_EQ(f.Font.FontFamily(), "Frutiger");
  // The tag before the plus sign has six capitals here. The five letters of "ABCDE+Helvetica"
  // further down do not count as a subset tag.
  EXPECT_TRUE(f.Font.IsSubsetted());
  EXPECT_TRUE(f.Font.IsEmbedded());
  // The inner parentheses are required: the preprocessor does not group by braces, so the comma in
  // {1, 0} would otherwise split the macro's argument.
  EXPECT_EQ(f.Font.IndRef(), (TPDFRefNum{1, 0}));

  // Reading another dictionary starts from nothing; a missing object
  // leaves the font empty.
  f.Store.Put(4, "<< /Subtype /Type1 /BaseFont /ABCDE+Helvetica >>");
  // Object 4 has no descriptor, so the family and the embedded flag must fall back to empty and
  // false instead of keeping Frutiger's values.
  f.Font.PopulateFromIndRef({4, 0});
  EXPECT_FALSE(f.Font.IsSubsetted());
  EXPECT_FALSE(f.Font.IsEmbedded());
  EXPECT_TRUE(f.Font.FontFamily().empty());
  // No object 9 was put in the store. The failed read must also clear the reference to object 4,
  // not just the type and the name.
  f.Font.PopulateFromIndRef({9, 0});
  EXPECT_EQ(f.Font.FontType(), TPDFFontType::Unknown);
  EXPECT_FALSE(f.Font.IndRef().IsSet());
  EXPECT_TRUE(f.Font.FontName().empty());
}

// Each row turns a text into bytes through one kind of encoding. A simple font writes one byte per
// unit, with 20 for a unit it cannot encode; the Type 0 rows write two bytes per unit.
TEST(DocumentFont, EncodesTextThroughItsEncoding) {
  const struct {
    const char* Name;
    std::string Font;
    std::u16string Text;
    // Where a unit has several codes the lowest is written. With [65 /Euro /foo] over WinAnsi the
    // euro sits at 65 and 128 and is written as 41; /foo falls on 66 and clears it, so B becomes
    // the space, 20. Over MacRoman, [128 /Euro] takes the code of Ä, which then also becomes 20.
    std::string Codes;
  } cases[] = {
      {"WinAnsi; no-break space and the unencodable as space",
       "<< /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>", u"A€é\u00A0\u4E00",
       "41 80 E9 20 20"},
      {"Differences over WinAnsi", "<< /Subtype /TrueType /Encoding << /Differences [128 /Euro] >> >>", u"€A",
       "80 41"},
      {"Differences: lowest code first, unknown names clear a code",
       "<< /Subtype /TrueType /Encoding << /BaseEncoding /WinAnsiEncoding /Differences [65 /Euro /foo] >> >>",
       u"€B", "41 20"},
      {"MacRoman by name", "<< /Subtype /TrueType /Encoding /MacRomanEncoding >>", u"éA", "8E 41"},
      {"MacRoman base with Differences",
       "<< /Subtype /TrueType /Encoding << /BaseEncoding /MacRomanEncoding /Differences [128 /Euro] >> >>",
       u"€éÄ", "80 8E 20"},
      {"MacRoman base without Differences",
       "<< /Subtype /TrueType /Encoding << /BaseEncoding /MacRomanEncoding >> >>", u"é", "8E"},
      {"StandardEncoding", "<< /Subtype /Type1 /Encoding /StandardEncoding >>", u"\u2019é", "27 20"},
      {"PDFDocEncoding", "<< /Subtype /Type1 /Encoding /PDFDocEncoding >>", u"€", "A0"},
      {"MacExpertEncoding", "<< /Subtype /Type1 /Encoding /MacExpertEncoding >>", u" \uF721A", "20 21 20"},
      {"no Encoding: each code its own unit", "<< /Subtype /TrueType >>", u"Aÿ€", "41 FF 20"},
      {"a CMap name on a simple font is its built-in encoding", "<< /Subtype /TrueType /Encoding /Identity-H >>",
       u"A", "41"},
      {"standard Symbol without Encoding", "<< /Subtype /Type1 /BaseFont /Symbol >>", u"αΩ", "61 57"},
      {"UniJIS-UCS2-H is the identity", "<< /Subtype /Type0 /Encoding /UniJIS-UCS2-H >>", u"A€", "00 41 20 AC"},
      {"Type 0 without ToUnicode writes each unit's two bytes", "<< /Subtype /Type0 /Encoding /Identity-H >>",
       u"A", "00 41"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TFontFixture f({{1, c.Font}});
    EXPECT_EQ(Hex(f.Font.GetCharacterCodes(c.Text)), c.Codes);
  }
}

// GetCharacterCodes hides a missing unit behind a space, so callers need CanEncode to tell the two
// apart. U+00A0 shows the difference: WinAnsi text writes it as 20, yet it has no code of its own
// and is listed under No.
TEST(DocumentFont, CanEncodeOnlyWhatTheTableHolds) {
  const struct {
    std::string Font;
    // The TrueType row gives its length explicitly because its text begins with U+0000, which
    // would otherwise end the string at once. No is empty for UniJIS-UCS2-H, as the identity gives
    // U+FFFF a code too.
    std::u16string Yes, No;
  } cases[] = {
      {"<< /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>", u"A€é ", u"\u00A0\u4E00\u0100"},
      {"<< /Subtype /TrueType >>", std::u16string(u"\0A\u00FF", 3), u"\u0100\u20AC"},
      {"<< /Subtype /Type0 /Encoding /UniJIS-UCS2-H >>", u"A\u4E00\uFFFF", u""},
      {"<< /Subtype /TrueType /Encoding << /Differences [65 /foo] >> >>", u"B", u"A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Font);
    TFontFixture f({{1, c.Font}});
    for (char16_t u : c.Yes) EXPECT_TRUE(f.Font.CanEncode(u)) << int(u);
    for (char16_t u : c.No) EXPECT_FALSE(f.Font.CanEncode(u)) << int(u);
  }
}

// Covers the way back from text to codes: ToUnicode maps codes to units, so the font needs its
// inverse both to write text and to find widths.
TEST(DocumentFont, Type0FontsWriteCodesFromTheirToUnicodeMap) {
  TFontFixture f({{1, "<< /Type /Font /Subtype /Type0 /BaseFont /Frutiger /Encoding /Identity-H "
                      "/ToUnicode 3 0 R /DescendantFonts [2 0 R] >>"},
                  {2, "<< /Subtype /CIDFontType2 /BaseFont /Frutiger /W [3 [278] 36 [667] 68 70 556] "
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> >>"},
                  {3, ToUnicode("<0000> <FFFF>", "2 beginbfchar <0003> <0020> <0024> <0041> endbfchar\n"
                                                 "1 beginbfrange <0044> <0046> <0061> endbfrange")}});
  // The font's own Subtype is just Type0; the kind comes from the descendant, whose CIDFontType2
  // makes it TrueTypeCID.
  EXPECT_EQ(f.Font.FontType(), TPDFFontType::TrueTypeCID);
  EXPECT_TRUE(f.Font.HasDescendantFont());
  EXPECT_EQ(f.Font.CIDSystemInfo(), "Adobe-Identity-0");
  // Space and A come from the bfchar pairs. The range 0044 to 0046 starts at U+0061, so b is one
  // step in, 0045, and c is 0046.
  EXPECT_EQ(Hex(f.Font.GetCharacterCodes(u" Abc")), "00 03 00 24 00 45 00 46");
  // A unit the map lacks takes the space's code.
  EXPECT_EQ(Hex(f.Font.GetCharacterCodes(u"Z")), "00 03");
  // Z was written above as the space's code, but that is a substitute, so it still counts as not
  // encodable.
  EXPECT_FALSE(f.Font.CanEncode(u'Z'));
  EXPECT_TRUE(f.Font.CanEncode(u'b'));
  // Widths go from unit to code to W entry: A is code 0x24, or 36, which W gives 667, and a to c
  // are codes 68 to 70 at 556. U+00A0 is not in the map and takes the space's code 3, hence 278.
  for (const TWidthCheck& w : {TWidthCheck{u' ', 278}, {u'A', 667}, {u'a', 556}, {u'c', 556}, {0x00A0, 278}}) {
    EXPECT_EQ(f.Font.CharWidth(w.Unit), w.Width) << int(w.Unit);
  }

  // Code sizes come from the codespace ranges; without a space a unit the
  // map lacks is written as its two bytes.
  TFontFixture mixed({{1, "<< /Subtype /Type0 /Encoding /Identity-H /ToUnicode 2 0 R >>"},
                      {2, ToUnicode("<00> <7F> <8000> <FFFF>",
                                    "2 beginbfchar <41> <0041> <8140> <3000> endbfchar")}});
  // 0x41 lies in the one-byte range and is written as one byte, 0x8140 in the two-byte range as
  // two. U+4E00 has no mapping and there is no space to stand in, so its own value, 4E 00, is
  // written.
  EXPECT_EQ(Hex(mixed.Font.GetCharacterCodes(u"A\u3000\u4E00")), "41 81 40 4E 00");
}

// W mixes two forms: a first CID with an array of widths, and a first and last CID with one shared
// width. Here CIDs 1 and 2 get 500 and 600, and 10 to 12 get 700.
TEST(DocumentFont, ReadsCIDWidthsInBothForms) {
  TFontFixture f({{1, "<< /Subtype /Type0 /Encoding /UniJIS-UCS2-H /DescendantFonts [2 0 R] >>"},
                  {2, "<< /Subtype /CIDFontType0 /W [1 [500 600] 10 12 700] "
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 4 >> >>"}});
  EXPECT_EQ(f.Font.FontType(), TPDFFontType::Type1CID);
  EXPECT_EQ(f.Font.CIDSystemInfo(), "Adobe-Japan1-4");
  EXPECT_EQ(f.Font.FirstChar(), 1);
  EXPECT_EQ(f.Font.LastChar(), 12);
  // For CID widths the index is the CID itself, counted from 0 even though FirstChar is 1, so the
  // list has 13 entries and the gaps hold 0. Standard fonts differ: their list starts at
  // FirstChar.
  EXPECT_EQ(f.Font.Widths(), (std::vector<int32_t>{0, 500, 600, 0, 0, 0, 0, 0, 0, 0, 700, 700, 700}));
  // Other collections are measured by unit, 500 past the widths.
  EXPECT_EQ(f.Font.CharWidth(2), 600);
  // A is 65, beyond the last index 12, so it takes the default and not 0.
  EXPECT_EQ(f.Font.CharWidth(u'A'), 500);

  // Reading stops at the first element of neither form.
  TFontFixture stop({{1, "<< /Subtype /CIDFontType2 /W [5 [100] /x 7 8 300 9 [400]] >>"}});
  // CID 5 was read before the name /x. The valid-looking 7 8 300 and 9 [400] after it are dropped,
  // so the list ends at index 5.
  EXPECT_EQ(stop.Font.Widths(), (std::vector<int32_t>{0, 0, 0, 0, 0, 100}));
  EXPECT_EQ(stop.Font.LastChar(), 5);
}

// Checks both halves of creating a font: the dictionary written to the store, and the in-memory
// font, which must be usable at once without reading that dictionary back.
TEST(DocumentFont, NewStandardFontWritesAMinimalDictionary) {
  const struct {
    const char* BaseFont;
    // Rows count from 1, and 14 is the last one accepted. The row must fit the name, as the call
    // takes both separately.
    int32_t Row;
    // Only Helvetica names WinAnsiEncoding here. Symbol and ZapfDingbats are written without
    // Encoding and use their own tables, which is why α encodes to 61 in Symbol while A has width
    // 0.
    const char* Dict;
    int32_t FirstChar, LastChar;
    std::vector<TWidthCheck> Widths;
    std::u16string Text;
    std::string Codes;
  } cases[] = {
      {"Helvetica", 5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>", 24, 255,
       {{u'A', 667}, {0x00A0, 278}}, u"A€", "41 80"},
      {"Symbol", 13, "<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>", 32, 254,
       {{u'α', 631}, {u'A', 0}}, u"α", "61"},
      {"ZapfDingbats", 14, "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>", 32, 254,
       {{u'!', 974}}, u"!", "21"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.BaseFont);
    // Object 1 is already taken, so the new dictionary must become object 2 and not overwrite it.
    TTestStore store({{1, "<< >>"}});
    TPDFFont font(store, "F0");
    ASSERT_TRUE(font.NewStandardFont(c.BaseFont, c.Row));
    EXPECT_EQ(font.IndRef(), (TPDFRefNum{2, 0}));
    EXPECT_EQ(store.Text(2), store.Canonical(c.Dict));
    EXPECT_EQ(font.FontType(), TPDFFontType::Standard);
    EXPECT_EQ(font.FontName(), c.BaseFont);
    EXPECT_EQ(font.Height(), 1000);
    EXPECT_EQ(font.FirstChar(), c.FirstChar);
    EXPECT_EQ(font.LastChar(), c.LastChar);
    // Both ends are included: 24 to 255 gives 232 entries, and 32 to 254 gives 223.
    EXPECT_EQ(font.Widths().size(), size_t(c.LastChar - c.FirstChar + 1));
    for (const TWidthCheck& w : c.Widths) EXPECT_EQ(font.CharWidth(w.Unit), w.Width) << int(w.Unit);
    EXPECT_EQ(Hex(font.GetCharacterCodes(c.Text)), c.Codes);
  }
}

// Courier suits a check of the whole Latin set, since one width, 600, must hold for each glyph; a
// unit missing from the encoding would measure 0 instead.
TEST(DocumentFont, NewCourierIsMonospacedAndRowsAreChecked) {
  TTestStore store(std::map<int, std::string>{});
  TPDFFont font(store, "Cour");
  ASSERT_TRUE(font.NewStandardFont("Courier", 1));
  EXPECT_EQ(store.Text(1),
            store.Canonical("<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>"));
  EXPECT_EQ(font.Ascent(), 629);
  EXPECT_EQ(font.Descent(), -157);
  std::u16string printable;
  // Stops before 0x7F, which is a control character and not a printable one.
  for (char16_t u = 0x20; u < 0x7F; ++u) printable.push_back(u);
  // The soft hyphen (U+00AD) is no glyph of the Latin set.
  for (char16_t u = 0xA0; u <= 0xFF; ++u) {
    if (u != 0xAD) printable.push_back(u);
  }
  printable += u"€‰œŸ•—";
  for (char16_t u : printable) EXPECT_EQ(font.CharWidth(u), 600) << int(u);
  // Code 160 has the space's width though no unit encodes to it.
  EXPECT_EQ(font.Widths()[160 - 24], 600);

  // Tries the row just below the first, the one just above the last and a negative one, which must
  // be refused before it is used as an index.
  for (int32_t row : {0, 15, -1}) {
    TPDFFont other(store, "X");
    EXPECT_FALSE(other.NewStandardFont("Courier", row)) << row;
  }
  // Courier took object 1, so a dictionary left behind by a refused call would have appeared as
  // object 2.
  EXPECT_EQ(store.Text(2), "");
}

// A store that refuses every new object.
class TRefusingStore final : public TPDFObjectStore {
 public:
  // Building objects still works, so the failure comes when they are added to the store and not
  // earlier.
  TPDFStructure& Structure() override { return FStructure; }
  TPDFObject* FindObject(int32_t, int32_t) override { return nullptr; }
  // An unset reference is how this store reports refusal; the caller has to test it with IsSet.
  TPDFRefNum AddIndirect(TPDFObject*) override { return {}; }
  void MarkChanged(TPDFRefNum) override {}

 private:
  TPDFStructure FStructure;
};

// A refused font must stay as empty as a new one, with no type or reference that suggests it is in
// the document.
TEST(DocumentFont, NewStandardFontFailsWhenTheStoreRefuses) {
  TRefusingStore store;
  TPDFFont font(store, "Helv");
  EXPECT_FALSE(font.NewStandardFont("Helvetica", 5));
  EXPECT_FALSE(font.IndRef().IsSet());
  EXPECT_EQ(font.FontType(), TPDFFontType::Unknown);
}

// Each block feeds one kind of damaged number and checks that lists keep their limits, 256 codes
// for a simple font and 65536 CIDs, whatever the dictionary claims.
TEST(DocumentFont, DamagedNumbersAndRangesStayBounded) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  {
    SCOPED_TRACE("FirstChar -5, LastChar 10^9");
    TFontFixture f({{1, "<< /Subtype /TrueType /FirstChar -5 /LastChar 1000000000 "
                        "/Widths [1 2 3 4 5 6 7 8 100000000000000000000 0 0 0 /x] >>"}});
    // Numbers the syntax cannot write: infinity and NaN.
    auto* widths = PDFCast<TPDFArray>(f.Store.Dict(1)->FindValueByKeyName("Widths"));
    // These replace the three zeros in the source text, entries 9 to 11 counted from 0. With
    // FirstChar -5 they belong to codes 4, 5 and 6.
    widths->Replace(9, f.Store.Structure().NewNumeric(-std::numeric_limits<double>::infinity()));
    widths->Replace(10, f.Store.Structure().NewNumeric(std::numeric_limits<double>::quiet_NaN()));
    widths->Replace(11, f.Store.Structure().NewNumeric(-1e300));
    // The fixture read the dictionary when it was built, before the entries were replaced, so it
    // has to be read again.
    f.Font.PopulateFromIndRef({1, 0});
    EXPECT_EQ(f.Font.FirstChar(), 0);
    EXPECT_EQ(f.Font.LastChar(), 255);
    ASSERT_EQ(f.Font.Widths().size(), 256u);
    // The entries keep their codes: the sixth is code 0.
    const std::vector<int32_t> expected = {6, 7, 8, kMax, 0, 0, std::numeric_limits<int32_t>::min(), 0, 0};
    // Large finite numbers clamp to the int32_t limits, so 1e20 gives the maximum and -1e300 the
    // minimum. Infinity, NaN, the name /x and the code past the array's end give 0.
    for (size_t code = 0; code < expected.size(); ++code) {
      // With no Encoding each code is its own unit, so the code can be passed straight to
      // CharWidth.
      EXPECT_EQ(f.Font.CharWidth(static_cast<char16_t>(code)), expected[code]) << code;
    }
  }
  {
    SCOPED_TRACE("codes all outside 0-255");
    // A range with nothing in 0 to 255 gives no widths at all; it is not pulled back to code 255.
    TFontFixture f({{1, "<< /Subtype /TrueType /FirstChar 300 /LastChar 400 /Widths [1 2 3] >>"}});
    EXPECT_TRUE(f.Font.Widths().empty());
    EXPECT_EQ(f.Font.CharWidth(u'A'), 0);
  }
  {
    SCOPED_TRACE("W range over every 32-bit CID");
    // The first range is cut at CID 65535 and fills the list with 500. Then -3 [1 2 3 4 5] covers
    // CIDs -3 to 1, so only its 4 and 5 land, on CIDs 0 and 1, replacing the 500. CID 70000 is out
    // of range and dropped.
    TFontFixture f({{1, "<< /Subtype /CIDFontType2 /W [0 4294967295 500 -3 [1 2 3 4 5] 70000 [9]] >>"}});
    ASSERT_EQ(f.Font.Widths().size(), 65536u);
    EXPECT_EQ(f.Font.FirstChar(), 0);
    EXPECT_EQ(f.Font.LastChar(), 65535);
    EXPECT_EQ(f.Font.Widths()[0], 4);
    EXPECT_EQ(f.Font.Widths()[1], 5);
    EXPECT_EQ(f.Font.Widths()[2], 500);
    EXPECT_EQ(f.Font.Widths()[65535], 500);
  }
  {
    SCOPED_TRACE("many overlapping W ranges");
    std::string w;
    // Applied in full, these would be 2000 times 65536 writes, about 131 million, from a short
    // file.
    for (int i = 0; i < 2000; ++i) w += "0 65535 " + std::to_string(i) + " ";
    TFontFixture f({{1, "<< /Subtype /CIDFontType2 /W [" + w + "] >>"}});
    ASSERT_EQ(f.Font.Widths().size(), 65536u);
    // Any of the ranges may supply the width, since their values run from 0 to 1999; the check
    // does not depend on where reading stops.
    EXPECT_LT(f.Font.Widths()[0], 2000);
  }
  {
    SCOPED_TRACE("Differences codes out of range");
    // 4294967296 is 2 to the power 32 and would turn into code 0 if cut to 32 bits, and the euro
    // would then be written as 00. The second /Euro after 255 would fall on code 256 and is
    // dropped.
    TFontFixture f({{1, "<< /Subtype /TrueType /Encoding << /Differences "
                        "[4294967296 /Euro -1 /Euro 255 /Euro /Euro 300 /Euro] >> >>"}});
    // Only code 255 took a name: the euro keeps its lower code, and ÿ lost
    // its code.
    EXPECT_EQ(Hex(f.Font.GetCharacterCodes(u"€")), "80");
    EXPECT_FALSE(f.Font.CanEncode(u'ÿ'));
  }
}

TEST(DocumentFont, ForgedToUnicodeRangesStayBounded) {
  // One range over every 32-bit code, then many more: the inverse visits a
  // bounded number of codes and keeps the lowest code of each unit.
  std::string ranges;
  // Followed literally, each line covers about four billion codes, and there are 200 of them.
  for (int i = 0; i < 200; ++i) ranges += "<00000000> <FFFFFFFF> <0041>\n";
  TFontFixture f({{1, "<< /Subtype /Type0 /Encoding /Identity-H /ToUnicode 2 0 R >>"},
                  {2, ToUnicode("<0000> <FFFF>", "200 beginbfrange\n" + ranges + "endbfrange")}});
  // Code 0 maps to U+0041 and code 1 to U+0042. The codes are two bytes long as the codespace
  // says, although the ranges are written with four.
  EXPECT_EQ(Hex(f.Font.GetCharacterCodes(u"AB")), "00 00 00 01");
  // The units count up from U+0041 and wrap: U+FFFF, then U+0000 (which
  // maps nothing), then U+0040 at the range's last code.
  EXPECT_TRUE(f.Font.CanEncode(0xFFFF));
  // U+0040 is one below the starting unit, so it is reached after a full turn of 65536 codes, at
  // 0xFFFF. Stopping the walk even one code earlier would lose it.
  EXPECT_EQ(Hex(f.Font.GetCharacterCodes(u"@")), "FF FF");
}

}  // namespace
}  // namespace quarvel::pdf
