/*
 * Pins down the lookup tables behind PDF fonts: metrics of the standard fonts, encodings, glyph
 * names, predefined CMaps, CID tables and a built-in dingbats font. Expected values are written
 * out as literals, and tables that describe the same glyphs are also checked against each other.
 * The answer for "not found" differs between lookups: 0, -1, null, nullopt or .notdef, and callers
 * depend on which one they get. The larger tables are built on first use and then shared, so
 * repeated calls, also from several threads, must return the same object. The byte readers near
 * the end let the dingbats font be parsed without reading past its data.
 */
#include "pdf/fonts/font_tables.h"

#include <gtest/gtest.h>

#include <span>
#include <stdexcept>

#include <map>
#include <set>
#include <thread>

namespace quarvel::pdf::fonts {
namespace {

// ---------------------------------------------------------------- metrics

TEST(FontTables, StandardFontRowsFollowTheNameTable) {
  // Rows count from 1, which leaves 0 free to mean that the name is no standard font.
  EXPECT_EQ(FindStandardFontRow("Courier"), 1);
  EXPECT_EQ(FindStandardFontRow("CourierNewPS,BoldMT,Bold"), 2);
  EXPECT_EQ(FindStandardFontRow("Helvetica"), 5);
  // Arial is an alias of Helvetica and shares its row, so both get the same metrics.
  EXPECT_EQ(FindStandardFontRow("Arial"), 5);
  EXPECT_EQ(FindStandardFontRow("Helvetica-Bold"), 6);
  // An empty name is no standard font (it would match every pattern's end).
  EXPECT_EQ(FindStandardFontRow(""), 0);
  EXPECT_EQ(FindStandardFontRow("Arial,BoldItalic"), 7);
  EXPECT_EQ(FindStandardFontRow("Times-Roman"), 9);
  EXPECT_EQ(FindStandardFontRow("Times-BoldItalic"), 12);
  EXPECT_EQ(FindStandardFontRow("Symbol"), 13);
  EXPECT_EQ(FindStandardFontRow("ZapfDingbats"), 14);
  EXPECT_EQ(FindStandardFontRow("Garamond"), 0);
  EXPECT_EQ(FindStandardFontRow("helvetica"), 0);  // case-sensitive
  // A substring test on the pattern: the last row holding "Bold*" wins.
  EXPECT_EQ(FindStandardFontRow("Bold"), 10);

  EXPECT_EQ(StandardFontRow(5).SystemName, "Arial");
  EXPECT_EQ(StandardFontRow(2).SystemName, "CourierNew,Bold");
  EXPECT_EQ(StandardFontRow(2).Ascender, 626);
  EXPECT_EQ(StandardFontRow(2).Descender, -142);
  EXPECT_EQ(StandardFontRow(14).Pattern, "ZapfDingbats*");
  // Row numbers outside 1 to 14 give a row whose Row is 0, so the result of FindStandardFontRow
  // can be passed on without a check.
  EXPECT_EQ(StandardFontRow(0).Row, 0);
  EXPECT_EQ(StandardFontRow(15).Row, 0);
  for (int32_t row = 1; row <= 14; ++row) EXPECT_EQ(StandardFontRow(row).Row, row);
}

TEST(FontTables, StandardGlyphWidthsComeFromTheAFMs) {
  EXPECT_EQ(StandardGlyphWidth(5, "A"), 667);
  EXPECT_EQ(StandardGlyphWidth(5, "space"), 278);
  EXPECT_EQ(StandardGlyphWidth(5, "Euro"), 556);
  EXPECT_EQ(StandardGlyphWidth(9, "A"), 722);
  EXPECT_EQ(StandardGlyphWidth(9, "space"), 250);
  EXPECT_EQ(StandardGlyphWidth(13, "alpha"), 631);
  EXPECT_EQ(StandardGlyphWidth(14, "a1"), 974);
  // The glyph a1 exists, but only in row 14. A width is looked up within the given font and never
  // borrowed from another.
  EXPECT_EQ(StandardGlyphWidth(5, "a1"), std::nullopt);
  EXPECT_EQ(StandardGlyphWidth(5, "nosuchglyph"), std::nullopt);
  EXPECT_EQ(StandardGlyphWidth(0, "A"), std::nullopt);
  EXPECT_EQ(StandardGlyphWidth(15, "A"), std::nullopt);
  for (const TLatinGlyph& g : LatinCharset()) {
    // Rows 1 to 4 are the Courier faces, where every glyph of the Latin set is 600 wide. Rows 5 to
    // 12 vary, so only the presence of a width is checked for them.
    for (int32_t row = 1; row <= 4; ++row) EXPECT_EQ(StandardGlyphWidth(row, g.Name), 600) << g.Name;
    for (int32_t row = 5; row <= 12; ++row) EXPECT_TRUE(StandardGlyphWidth(row, g.Name)) << g.Name;
  }
  EXPECT_EQ(StandardFontBBox(5), (std::array<int32_t, 4>{-166, -225, 1000, 931}));
  EXPECT_EQ(StandardFontBBox(13), (std::array<int32_t, 4>{-180, -293, 1090, 1010}));
  // An unknown row gives a box of four zeros, not an error.
  EXPECT_EQ(StandardFontBBox(0), (std::array<int32_t, 4>{}));
}

TEST(FontTables, StandardFontWidthsByRow) {
  // No code is marked as changed by a difference, so the plain encodings are measured.
  std::array<bool, 256> none{};
  std::array<double, 256> widths{};
  StandardFontWidths(5, BaseEncodingNames(beWinAnsi), none, widths);
  EXPECT_EQ(widths['A'], 667);
  EXPECT_EQ(widths[' '], 278);
  EXPECT_EQ(widths[160], 278);  // "space"
  EXPECT_EQ(widths[128], 556);  // Euro
  // A code without a glyph gets 750, although StandardGlyphWidth would give no value for an
  // unknown name.
  EXPECT_EQ(widths[0], 750);    // .notdef
  StandardFontWidths(1, BaseEncodingNames(beStandard), none, widths);
  EXPECT_EQ(widths['A'], 600);
  // The 750 for .notdef applies to Courier too, in spite of its fixed pitch of 600.
  EXPECT_EQ(widths[0], 750);

  // Symbol: the glyph the built-in encoding puts at the code, or the one a
  // difference names.
  std::array<std::string, 256> encoding = BaseEncodingNames(beSymbol);
  // Marks the codes whose entry in encoding is a glyph name to look up. The others go by code,
  // because the base Symbol encoding holds strings such as U+0391 and not glyph names.
  std::array<bool, 256> differenced{};
  encoding['B'] = "alpha";
  differenced['B'] = true;
  encoding['C'] = "notasymbolglyph";
  differenced['C'] = true;
  StandardFontWidths(13, encoding, differenced, widths);
  EXPECT_EQ(widths['A'], 722);  // Alpha
  EXPECT_EQ(widths['B'], 631);  // alpha
  // A difference that names no Symbol glyph gets the default width and does not fall back to the
  // glyph normally at that code.
  EXPECT_EQ(widths['C'], 750);
  EXPECT_EQ(widths[0], 750);
  EXPECT_EQ(widths[' '], 250);

  // The value -1 cannot be a width, so it shows which entries the call left alone. The encoding
  // still holds Symbol names, but with no differences marked row 14 goes by its own codes.
  widths.fill(-1);
  StandardFontWidths(14, encoding, none, widths);
  EXPECT_EQ(widths[31], -1);   // outside 32-254: unchanged
  EXPECT_EQ(widths[255], -1);
  EXPECT_EQ(widths[32], 278);  // space
  EXPECT_EQ(widths[33], 974);  // a1
  EXPECT_EQ(widths[128], 390);  // a89
  EXPECT_EQ(widths[254], 918);  // a191
}

// ---------------------------------------------------------------- encodings

TEST(FontTables, LatinCharacterSet) {
  const auto latin = LatinCharset();
  ASSERT_EQ(latin.size(), 229u);
  EXPECT_EQ(latin.front().Name, "A");
  EXPECT_EQ(latin.back().Name, "zero");
  // Strict order in byte values also rules out duplicate names. Capitals sort before small
  // letters, which is why A is first and zero last.
  for (size_t i = 1; i < latin.size(); ++i) EXPECT_LT(latin[i - 1].Name, latin[i].Name);
  for (const TLatinGlyph& g : latin) {
    // The set and the glyph list hold the same Unicode values separately, so a change to one must
    // be made in the other.
    EXPECT_EQ(GlyphNameToUnicode(g.Name), g.Unicode) << g.Name;
    // Each glyph has a code in at least one of the four encodings.
    EXPECT_TRUE(g.Std || g.Mac || g.Win || g.PDF) << g.Name;
  }
  const TLatinGlyph* euro = FindLatinGlyph("Euro");
  ASSERT_NE(euro, nullptr);
  // A zero means that the encoding has no code for the glyph. Euro is missing from Standard and
  // MacRoman.
  EXPECT_EQ(euro->Std, 0);
  EXPECT_EQ(euro->Mac, 0);
  EXPECT_EQ(euro->Win, 128);
  EXPECT_EQ(euro->PDF, 160);
  EXPECT_EQ(euro->Unicode, 0x20AC);
  const TLatinGlyph* ae = FindLatinGlyph("AE");
  ASSERT_NE(ae, nullptr);
  // The codes are octal, as the PDF specification prints them: 0341 is 225, 0256 is 174 and 0306
  // is 198.
  EXPECT_EQ(ae->Std, 0341);
  EXPECT_EQ(ae->Mac, 0256);
  EXPECT_EQ(ae->Win, 0306);
  EXPECT_EQ(ae->PDF, 0306);
  EXPECT_EQ(FindLatinGlyph("Amacron"), nullptr);  // in the fonts, not in the set
  EXPECT_EQ(FindLatinGlyph(""), nullptr);
  ASSERT_NE(FindLatinGlyphByUnicode(0x41), nullptr);
  EXPECT_EQ(FindLatinGlyphByUnicode(0x41)->Name, "A");
  EXPECT_EQ(FindLatinGlyphByUnicode(0x2212)->Name, "minus");
  EXPECT_EQ(FindLatinGlyphByUnicode(0x0391), nullptr);
}

TEST(FontTables, StandardEncoding) {
  const auto& names = BaseEncodingNames(beStandard);
  EXPECT_EQ(names['A'], "A");
  EXPECT_EQ(names[' '], "space");
  // Codes 39 and 96 are the curly quotes in Standard, while WinAnsi has the straight quotesingle
  // at 39.
  EXPECT_EQ(names[39], "quoteright");
  EXPECT_EQ(names[96], "quoteleft");
  EXPECT_EQ(names[0241], "exclamdown");
  EXPECT_EQ(names[0341], "AE");
  EXPECT_EQ(names[0], ".notdef");
  EXPECT_EQ(names[0200], ".notdef");
  // Comparing addresses shows that the fallback returns the stored Standard array itself and not
  // an equal copy.
  EXPECT_EQ(&BaseEncodingNames(99), &names);  // an unknown base reads as Standard
}

TEST(FontTables, WinAnsiEncoding) {
  const auto& names = BaseEncodingNames(beWinAnsi);
  EXPECT_EQ(names[39], "quotesingle");
  EXPECT_EQ(names[128], "Euro");
  EXPECT_EQ(names[0222], "quoteright");
  EXPECT_EQ(names[0236], "zcaron");
  // Space and hyphen each appear at a second code, 160 and 173, so going from name to code has
  // more than one answer.
  EXPECT_EQ(names[160], "space");
  EXPECT_EQ(names[173], "hyphen");
  // Unassigned codes above 32 read as bullet, while those below 32 stay .notdef.
  EXPECT_EQ(names[129], "bullet");  // unassigned
  EXPECT_EQ(names[127], "bullet");
  EXPECT_EQ(names[0225], "bullet");  // assigned
  EXPECT_EQ(names[32], "space");
  EXPECT_EQ(names[31], ".notdef");
  EXPECT_EQ(names[0], ".notdef");
  EXPECT_EQ(names[255], "ydieresis");
}

TEST(FontTables, MacRomanAndPDFDocEncodings) {
  const auto& mac = BaseEncodingNames(beMacRoman);
  EXPECT_EQ(mac[128], "Adieresis");
  // Code 219 is the currency sign, as in the PDF encoding, and not the Euro of later Mac character
  // sets.
  EXPECT_EQ(mac[219], "currency");
  EXPECT_EQ(mac[202], "space");
  EXPECT_EQ(mac[0336], "fi");
  EXPECT_EQ(mac[0255], ".notdef");  // notequal is not in PDF's MacRomanEncoding
  EXPECT_EQ(mac[0360], ".notdef");  // nor the apple
  const auto& pdf = BaseEncodingNames(bePDFDoc);
  EXPECT_EQ(pdf[0x18], "breve");
  EXPECT_EQ(pdf[0x8A], "minus");
  // This agrees with the PDF field of the Euro entry in the Latin set: 0xA0 is 160.
  EXPECT_EQ(pdf[0xA0], "Euro");
  EXPECT_EQ(pdf[0xAD], ".notdef");
  EXPECT_EQ(pdf['a'], "a");
}

TEST(FontTables, MacExpertAndSymbolEncodings) {
  const auto& expert = BaseEncodingNames(beMacExpert);
  EXPECT_EQ(expert[32], "space");
  EXPECT_EQ(expert[33], "exclamsmall");
  EXPECT_EQ(expert[39], "Acutesmall");
  EXPECT_EQ(expert[0276], "AEsmall");
  EXPECT_EQ(expert[0], ".notdef");
  // The comparison yields 0 or 1, so the sum counts the codes that have a glyph.
  size_t named = 0;
  for (const auto& n : expert) named += n != ".notdef";
  EXPECT_EQ(named, 165u);

  const auto& symbol = BaseEncodingNames(beSymbol);
  // Symbol entries are code points in text form and not glyph names. Codes without a glyph are
  // empty here, where the other encodings say .notdef, so a test for .notdef would miss them.
  EXPECT_EQ(symbol['A'], "U+0391");
  EXPECT_EQ(symbol['D'], "U+0394");
  EXPECT_EQ(symbol['W'], "U+03A9");
  EXPECT_EQ(symbol['a'], "U+03B1");
  EXPECT_EQ(symbol[' '], "U+0020");
  EXPECT_EQ(symbol[0xA0], "U+20AC");
  EXPECT_EQ(symbol[0xF0], "");
  EXPECT_EQ(symbol[0], "");
  size_t named2 = 0;
  for (const auto& n : symbol) named2 += !n.empty();
  // The count equals the size of SymbolTable, so every glyph there has its own code.
  EXPECT_EQ(named2, 189u);
}

TEST(FontTables, SymbolTable) {
  const auto symbol = SymbolTable();
  ASSERT_EQ(symbol.size(), 189u);
  EXPECT_EQ(symbol.front().Name, "Alpha");
  EXPECT_EQ(symbol.back().Name, "zeta");
  const TSymbolGlyph* alpha = FindSymbolGlyph("alpha");
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(alpha->Code, 'a');
  EXPECT_EQ(alpha->Unicode, 0x03B1);
  // The same 631 comes from StandardGlyphWidth for row 13.
  EXPECT_EQ(alpha->Width, 631);
  ASSERT_NE(FindSymbolGlyphByUnicode(0x03A9), nullptr);
  // Symbol places Omega at 0x03A9, while GlyphNameToUnicode gives 0x2126 for the same name. The
  // two lookups cannot stand in for each other.
  EXPECT_EQ(FindSymbolGlyphByUnicode(0x03A9)->Name, "Omega");
  EXPECT_EQ(FindSymbolGlyph("apple"), nullptr);  // not encoded
  EXPECT_EQ(FindSymbolGlyphByUnicode(0x0041), nullptr);
}

// ---------------------------------------------------------------- glyph lists

TEST(FontTables, GlyphList) {
  EXPECT_EQ(GlyphNameToUnicode("A"), 0x41u);
  EXPECT_EQ(GlyphNameToUnicode("C"), 0x43u);
  EXPECT_EQ(GlyphNameToUnicode("Euro"), 0x20ACu);
  EXPECT_EQ(GlyphNameToUnicode("zero"), 0x30u);
  EXPECT_EQ(GlyphNameToUnicode("afii10017"), 0x0410u);
  EXPECT_EQ(GlyphNameToUnicode("dalethatafpatah"), 0x05D3u);  // the first of several values
  EXPECT_EQ(GlyphNameToUnicode("Omega"), 0x2126u);
  // A capital C followed by decimal digits stands for that code, while a plain C is the letter.
  EXPECT_EQ(GlyphNameToUnicode("C65"), 65u);
  // The result 0 is also the answer for an unknown name, so callers cannot tell the two apart.
  EXPECT_EQ(GlyphNameToUnicode("C0"), 0u);
  EXPECT_EQ(GlyphNameToUnicode("C65535"), 0xFFFFu);
  // Larger numbers are held at 0xFFFF. The longer ones below do not fit 32 or even 64 bits, so the
  // digits must be added up without wrapping round to a small code.
  EXPECT_EQ(GlyphNameToUnicode("C65536"), 0xFFFFu);
  EXPECT_EQ(GlyphNameToUnicode("C99999999999"), 0xFFFFu);
  EXPECT_EQ(GlyphNameToUnicode("C99999999999999999999999999999"), 0xFFFFu);
  // One character that is not a digit spoils the whole number; the leading 6 is not used.
  EXPECT_EQ(GlyphNameToUnicode("C6x"), 0u);
  EXPECT_EQ(GlyphNameToUnicode("c65"), 0u);
  EXPECT_EQ(GlyphNameToUnicode(""), 0u);
  EXPECT_EQ(GlyphNameToUnicode("nosuchglyph"), 0u);
  EXPECT_EQ(GlyphNameToUnicode("{brace"), 0u);  // past "z"
  EXPECT_EQ(GlyphNameToUnicode("~"), 0u);
  // Bytes from 0x80 up are negative where char is signed, so such names check that the lookup
  // copes with first letters outside A to z.
  EXPECT_EQ(GlyphNameToUnicode("\xE9t\xE9"), 0u);
  EXPECT_EQ(GlyphNameToUnicode(".notdef"), 0u);  // before "A"
  EXPECT_EQ(GlyphNameToUnicode("_A"), 0u);
  // The view is two bytes long, including a zero. The lookup must compare the full length and not
  // stop at the zero, which would find A.
  EXPECT_EQ(GlyphNameToUnicode(std::string_view("A\0", 2)), 0u);
}

TEST(FontTables, ZapfDingbatsGlyphList) {
  EXPECT_EQ(ZapfDingbatsToUnicode("a1"), 0x2701u);
  // The value lies in the Unicode private use area, as this ornament's list entry has no ordinary
  // code point.
  EXPECT_EQ(ZapfDingbatsToUnicode("a89"), 0xF8D7u);
  EXPECT_EQ(ZapfDingbatsToUnicode("a96"), 0xF8E4u);
  EXPECT_EQ(ZapfDingbatsToUnicode("a71"), 0x25CFu);
  EXPECT_EQ(ZapfDingbatsToUnicode("a191"), 0x27BEu);
  EXPECT_EQ(ZapfDingbatsToUnicode("space"), 0x20u);
  EXPECT_EQ(ZapfDingbatsToUnicode("a0"), 0u);
  // Names of ordinary letters are not handed on to the general glyph list.
  EXPECT_EQ(ZapfDingbatsToUnicode("A"), 0u);
  EXPECT_EQ(ZapfDingbatsToUnicode(""), 0u);
}

// ---------------------------------------------------------------- CMaps

TEST(FontTables, PredefinedCMapNames) {
  const auto names = PredefinedCMapNames();
  ASSERT_EQ(names.size(), 165u);
  // Positions count from 1, and 0 means that the name is not predefined. The match is
  // case-sensitive.
  EXPECT_EQ(PredefinedCMapPosition("78-EUC-H"), 1);
  EXPECT_EQ(PredefinedCMapPosition("Identity-H"), 98);
  EXPECT_EQ(PredefinedCMapPosition("WP-Symbol"), 165);
  EXPECT_EQ(PredefinedCMapPosition("identity-h"), 0);
  EXPECT_EQ(PredefinedCMapPosition("Identity-UTF16-H"), 0);
  EXPECT_EQ(PredefinedCMapPosition(""), 0);
  // The set drops repeated names, so an equal size proves that they are all distinct. The round
  // trip below relies on this.
  std::set<std::string_view> distinct(names.begin(), names.end());
  EXPECT_EQ(distinct.size(), 165u);
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(PredefinedCMapPosition(names[i]), int32_t(i + 1));
}

TEST(FontTables, EveryPredefinedCMapHasItsText) {
  for (std::string_view name : PredefinedCMapNames()) {
    const auto text = PredefinedCMapText(name);
    ASSERT_TRUE(text) << name;
    EXPECT_NE(text->find("begincmap"), std::string::npos) << name;
    // The text must declare the name it is stored under; a text filed under the wrong name would
    // otherwise go unnoticed.
    EXPECT_NE(text->find("/CMapName /" + std::string(name) + " def"), std::string::npos) << name;
    EXPECT_NE(text->find("endcmap"), std::string::npos) << name;
  }
  EXPECT_EQ(PredefinedCMapText("Nope-H"), std::nullopt);

  const auto identity = PredefinedCMapText("Identity-H");
  ASSERT_TRUE(identity);
  // Identity mappings are written in ranges of 256 codes, each range staying within one high byte.
  EXPECT_NE(identity->find("<0000> <00ff> 0"), std::string::npos);
  const auto vertical = PredefinedCMapText("Identity-V");
  ASSERT_TRUE(vertical);
  // The vertical map holds a reference to the horizontal one, so a reader has to resolve usecmap
  // to get its codes.
  EXPECT_NE(vertical->find("/Identity-H usecmap"), std::string::npos);
}

TEST(FontTables, AdobeCollectionCMapsAreIdentities) {
  const auto japan = PredefinedCMapText("Adobe-Japan1-4");
  ASSERT_TRUE(japan);
  EXPECT_NE(japan->find("/Ordering (Japan1) def"), std::string::npos);
  EXPECT_NE(japan->find("/Supplement 4 def"), std::string::npos);
  EXPECT_NE(japan->find("<0000> <00ff> 0\n"), std::string::npos);
  // The last range stops at the last CID: 0x3c00 is 15360 and 0x3c53 is 15443, which makes 15444
  // with CID 0.
  EXPECT_NE(japan->find("<3c00> <3c53> 15360\n"), std::string::npos);  // 15444 CIDs
  EXPECT_EQ(japan->find("<3d00>"), std::string::npos);
  const auto korea = PredefinedCMapText("Adobe-Korea1-2");
  ASSERT_TRUE(korea);
  // Likewise 0x4700 is 18176 and 0x47af is 18351, the last of 18352.
  EXPECT_NE(korea->find("<4700> <47af> 18176\n"), std::string::npos);  // 18352 CIDs
}

// ---------------------------------------------------------------- CID tables

TEST(FontTables, CIDUnicodeTables) {
  const TKexWordPairList* japan = CIDUnicodeTable(932);
  ASSERT_NE(japan, nullptr);
  // CID 0 is the missing glyph and maps to the replacement character, not to 0.
  EXPECT_EQ(japan->Find(0), 0xFFFD);
  EXPECT_EQ(japan->Find(1), 0x20);
  EXPECT_EQ(japan->Find(34), 0x41);
  EXPECT_GT(japan->Count(), 20000u);
  EXPECT_EQ(CIDUnicodeTable(932), japan);  // built once
  for (int32_t page : {936, 949, 950}) {
    const TKexWordPairList* table = CIDUnicodeTable(page);
    ASSERT_NE(table, nullptr) << page;
    EXPECT_EQ(table->Find(0), 0xFFFD) << page;
    // CID 34 is the letter A in all four collections, which would expose a table shifted by one
    // entry.
    EXPECT_EQ(table->Find(34), 0x41) << page;
    EXPECT_GT(table->Count(), 15000u) << page;
  }
  // Only the four CJK code pages have a table, so callers must expect null.
  EXPECT_EQ(CIDUnicodeTable(1252), nullptr);
  EXPECT_EQ(CIDUnicodeTable(0), nullptr);
}

TEST(FontTables, HeiseiKakuGoW5Widths) {
  const int32_t space = HeiseiKakuGoW5Width(0x20);
  EXPECT_GT(space, 200);
  EXPECT_LT(space, 350);
  EXPECT_GT(HeiseiKakuGoW5Width(0x41), space);
  // Widths are grouped by the high byte of the character: 0x2019 is looked up in page 0x20, and
  // 0xFF21 in page 0xFF.
  EXPECT_GT(HeiseiKakuGoW5Width(0x2019), 0);  // page 0x20
  EXPECT_GT(HeiseiKakuGoW5Width(0xFF21), 0);  // page 0xFF
  EXPECT_EQ(HeiseiKakuGoW5Width(0x4E00), 0);  // no record for page 0x4E
  // Page 0 has records, as the space above shows, but none for this character, so the answer is
  // again 0.
  EXPECT_EQ(HeiseiKakuGoW5Width(0x0001), 0);
}

TEST(FontTables, AdobeIdentityTable) {
  // In the ASCII part most values are the CID plus 31: 1 gives 32 and 34 gives 65. CID 8 would
  // give 39 but maps to the curly quote instead.
  EXPECT_EQ(AdobeIdentityUnicode(1), 0x20);
  EXPECT_EQ(AdobeIdentityUnicode(8), 0x2019);
  EXPECT_EQ(AdobeIdentityUnicode(34), 0x41);
  EXPECT_EQ(AdobeIdentityUnicode(95), 0x7E);
  EXPECT_EQ(AdobeIdentityUnicode(96), 0xA1);
  EXPECT_EQ(AdobeIdentityUnicode(228), 0x17E);  // zcaron
  EXPECT_EQ(AdobeIdentityUnicode(354), 0x20);
  // The table has gaps, and 354 stands alone between 353 and 355. Gaps, negative numbers and
  // numbers past the end all give -1.
  for (int32_t cid : {-1, 0, 229, 300, 353, 355, 100000}) EXPECT_EQ(AdobeIdentityUnicode(cid), -1) << cid;
}

// ---------------------------------------------------------------- dingbats

// Bytes of d, checked: a read past the end throws.
uint8_t ByteAt(std::span<const uint8_t> d, size_t at) {
  // Indexing a span is not checked. Throwing instead makes Google Test report a failed test where
  // a wrong offset would read foreign memory.
  if (at >= d.size()) throw std::out_of_range("past the font's end");
  return d[at];
}
uint32_t BE32(std::span<const uint8_t> d, size_t at) {
  // Font files store the highest byte first. The casts come before the shifts so that a top byte
  // of 0x80 or more does not land in the sign bit of an int.
  return uint32_t(ByteAt(d, at)) << 24 | uint32_t(ByteAt(d, at + 1)) << 16 | uint32_t(ByteAt(d, at + 2)) << 8 |
         ByteAt(d, at + 3);
}
uint16_t BE16(std::span<const uint8_t> d, size_t at) { return uint16_t(ByteAt(d, at) << 8 | ByteAt(d, at + 1)); }

TEST(FontTables, BuiltinDingbatsFont) {
  const auto font = BuiltinDingbatsFont();
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(BuiltinDingbatsFont(), font);  // unpacked once
  // The span only views the bytes; the variable font owns them and must outlive it.
  const std::span<const uint8_t> d = *font;
  ASSERT_GT(d.size(), 10000u);
  EXPECT_LT(d.size(), 1000000u);
  EXPECT_EQ(BE32(d, 0), 0x00010000u);  // TrueType outlines
  const uint16_t tables = BE16(d, 4);
  ASSERT_GE(tables, 9);
  std::map<std::string, std::pair<uint32_t, uint32_t>> directory;
  for (uint16_t i = 0; i < tables; ++i) {
    // The directory starts after a 12-byte header and has 16 bytes per table: tag, checksum,
    // offset and length. Entry 2 thus starts at 44, with its offset at 52 and its length at 56.
    const size_t at = 12 + 16 * size_t(i);
    const std::string tag(d.begin() + at, d.begin() + at + 4);
    const uint32_t offset = BE32(d, at + 8), length = BE32(d, at + 12);
    // The sum is made in 64 bits because two 32-bit values could wrap to a small number and pass.
    // The later slices of post and name rely on this bound.
    ASSERT_LE(uint64_t(offset) + length, d.size()) << tag;
    directory[tag] = {offset, length};
  }
  for (const char* tag : {"cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post"})
    EXPECT_TRUE(directory.count(tag)) << tag;

  // cmap: (1,0) format 0 and (3,0) format 4; code 33 (a1) mapped in both.
  const uint32_t cmap = directory["cmap"].first;
  std::map<std::pair<int, int>, uint32_t> subtables;
  for (uint16_t i = 0; i < BE16(d, cmap + 2); ++i) {
    const size_t at = cmap + 4 + 8 * size_t(i);
    // Subtable offsets count from the start of the cmap table, so its position is added to get one
    // in the file.
    subtables[{BE16(d, at), BE16(d, at + 2)}] = cmap + BE32(d, at + 4);
  }
  ASSERT_TRUE(subtables.count({1, 0}));
  ASSERT_TRUE(subtables.count({3, 0}));
  const uint32_t mac = subtables[{1, 0}];
  EXPECT_EQ(BE16(d, mac), 0);
  // A format 0 subtable has 6 header bytes and then one glyph number per code, so code 33 sits at
  // byte 39.
  EXPECT_EQ(ByteAt(d, mac + 6 + 33), 2);  // glyph 2: .notdef, space, a1
  EXPECT_EQ(ByteAt(d, mac + 6 + 0), 0);
  EXPECT_EQ(BE16(d, subtables[{3, 0}]), 4);

  // maxp: the 202 ZapfDingbats glyphs and .notdef; post: format 2 names.
  EXPECT_EQ(BE16(d, directory["maxp"].first + 4), 203);
  const uint32_t post = directory["post"].first;
  EXPECT_EQ(BE32(d, post), 0x00020000u);
  const std::string postBytes(d.begin() + post, d.begin() + post + directory["post"].second);
  // Names in post are stored with a length byte in front, here 2 for a1. The literal is split
  // because a and 1 are hex digits and would otherwise be read as part of the escape.
  EXPECT_NE(postBytes.find("\x02" "a1"), std::string::npos);
  EXPECT_NE(postBytes.find("\x03" "a89"), std::string::npos);
  const std::string nameBytes(d.begin() + directory["name"].first,
                              d.begin() + directory["name"].first + directory["name"].second);
  EXPECT_NE(nameBytes.find("VexaDingbats"), std::string::npos);
}

TEST(FontTables, FirstUseFromSeveralThreads) {
  std::vector<std::thread> threads;
  // The slots exist before any thread starts, so the vector never moves while threads write, and
  // each thread writes only its own slot.
  std::vector<const void*> seen(8);
  for (size_t i = 0; i < seen.size(); ++i) {
    // The index is captured by value, since the loop changes it while threads run. Odd threads ask
    // for the CID table and even ones for the dingbats font.
    threads.emplace_back([&seen, i] {
      seen[i] = (i % 2 ? static_cast<const void*>(CIDUnicodeTable(949)) : BuiltinDingbatsFont().get());
      EXPECT_EQ(GlyphNameToUnicode("A"), 0x41u);
    });
  }
  // All threads must be joined before their slots are read; the join also makes their writes
  // visible here.
  for (auto& t : threads) t.join();
  // Slots two apart were filled by the same kind of request, so equal pointers show that each
  // object was built once.
  for (size_t i = 2; i < seen.size(); ++i) EXPECT_EQ(seen[i], seen[i - 2]);
}

}  // namespace
}  // namespace quarvel::pdf::fonts
