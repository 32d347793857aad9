// AnalyseFont through the font cache: the edge cases of analysis and the
// mends (descendants that cannot recurse, a Type 0 font without one, the
// bounded width arrays, Type 3 matrices).
#include <gtest/gtest.h>

#include "base/diagnostics.h"
#include "base/limits.h"
#include "pdf/fonts/font_objects.h"
#include "pdf/fonts/type3_source.h"
#include "tests/fonts/font_test_util.h"

namespace quarvel::pdf::fonts::test {
namespace {

using diag::TWarningKind;

// A font object that is a number or an array still gets a record, so the text drawn with it has
// something to work on. The record carries default values and the object number, becomes the
// current one, and each of the two objects leaves a warning.
TEST(FontAnalysis, NotADictionaryGetsADefaultRecordWithoutGlyphSource) {
  TFontDoc doc({{3, "42"}, {4, "[/Type /Font]"}});
  ASSERT_TRUE(doc.Loaded);
  TPDFFontCollectionData* font = doc.Font(3);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->FontName, "Arial");
  EXPECT_EQ(font->Rasterizer, nullptr);
  EXPECT_FALSE(font->IsComposite);
  EXPECT_EQ(font->ObjNum, 3u);
  EXPECT_EQ(font->LastChar, 255);
  EXPECT_EQ(doc.Fonts->Current(), font);
  EXPECT_NE(doc.Font(4), nullptr);
  EXPECT_GE(doc.Warnings(TWarningKind::wkFontDamaged), 2u);
}

// Installing is switched on here, so the missing glyph source comes from the damaged object and
// not from the mode.
TEST(FontAnalysis, NotADictionaryHasNoGlyphSourceEvenWhenInstalling) {
  TFontDoc doc({{3, "(text)"}}, /*installFonts=*/true);
  TPDFFontCollectionData* font = doc.Font(3);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Rasterizer, nullptr);
}

// Unlike a damaged object, a missing one yields null and leaves the current font as it was, which
// is none at this point.
TEST(FontAnalysis, AReferenceToNothingMakesNoRecord) {
  TFontDoc doc({{3, "<< /Type /Font /Subtype /Type1 /BaseFont /Foo >>"}});
  EXPECT_EQ(doc.Font(9), nullptr);
  EXPECT_EQ(doc.Fonts->Current(), nullptr);
  EXPECT_EQ(doc.Fonts->GetFontData(nullptr), nullptr);
  EXPECT_EQ(doc.Fonts->GetFontDataFromDict(nullptr), nullptr);
}

// The fonts are requested in the order 5, 3, 4 and then again in another order. The second request
// must return the same pointer, so records must stay where they are while others are added.
TEST(FontAnalysis, FontsByReferenceAreAnalysedOncePerObjectNumber) {
  TFontDoc doc({{3, "<< /Type /Font /Subtype /Type1 /BaseFont /Foo >>"},
                {4, "<< /Type /Font /Subtype /TrueType /BaseFont /Bar >>"},
                {5, "<< /Type /Font /Subtype /Type1 /BaseFont /Baz >>"}});
  TPDFFontCollectionData* five = doc.Font(5);
  TPDFFontCollectionData* three = doc.Font(3);
  TPDFFontCollectionData* four = doc.Font(4);
  ASSERT_NE(three, nullptr);
  ASSERT_NE(four, nullptr);
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(doc.Font(3), three);
  EXPECT_EQ(doc.Font(5), five);
  EXPECT_EQ(doc.Font(4), four);
  EXPECT_EQ(three->FontName, "Foo");
  EXPECT_EQ(four->FontName, "Bar");
  EXPECT_EQ(four->SubType, "TrueType");
  EXPECT_EQ(five->ObjNum, 5u);

  // FastGetFontData restores a record; an unknown number changes nothing.
  EXPECT_EQ(doc.Fonts->FastGetFontData(3), three);
  EXPECT_EQ(doc.Fonts->Current(), three);
  EXPECT_EQ(doc.Fonts->FastGetFontData(77), nullptr);
  EXPECT_EQ(doc.Fonts->Current(), three);
}

// A direct dictionary has no object number to be found under, so each call analyses it again and
// makes a new record with ObjNum 0, which becomes the current one.
TEST(FontAnalysis, TwoTfOnOneDirectDictionaryGiveTwoRecords) {
  TFontDoc doc({{3, "<< /F1 << /Type /Font /Subtype /Type1 /BaseFont /Foo >> >>"}});
  auto* direct = PDFCast<TPDFDictionary>(doc.Dict(3)->FindValueByKeyName("F1"));
  ASSERT_NE(direct, nullptr);
  TPDFFontCollectionData* first = doc.Fonts->GetFontDataFromDict(direct);
  TPDFFontCollectionData* second = doc.Fonts->GetFontDataFromDict(direct);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->ObjNum, 0u);
  EXPECT_EQ(second->FontName, "Foo");
  EXPECT_EQ(doc.Fonts->Current(), second);
}

TEST(FontAnalysis, RepeatedDirectDictionariesStopMakingRecordsAtTheLimit) {
  TFontDoc doc({{3, "<< /F1 << /Subtype /Type1 /BaseFont /Foo >> /F2 << /Subtype /Type1 /BaseFont /Bar >> >>"}});
  auto* f1 = PDFCast<TPDFDictionary>(doc.Dict(3)->FindValueByKeyName("F1"));
  auto* f2 = PDFCast<TPDFDictionary>(doc.Dict(3)->FindValueByKeyName("F2"));
  TPDFFontCollectionData* last = nullptr;
  for (size_t i = 0; i < limits::kMaxDirectFontAnalyses; ++i) {
    TPDFFontCollectionData* record = doc.Fonts->GetFontDataFromDict(f1);
    // Below the limit each call has to give a record that differs from the one before.
    ASSERT_NE(record, last);
    last = record;
  }
  // Past the limit the last record made for this dictionary is handed out again, so repeated use
  // stops costing memory. Both calls are counted as limit trips.
  EXPECT_EQ(doc.Fonts->GetFontDataFromDict(f1), last);
  EXPECT_EQ(doc.Fonts->GetFontDataFromDict(f1), last);
  // The other dictionary still gets a record of its own after the first one has used up its
  // analyses, and not the last record of F1.
  TPDFFontCollectionData* other = doc.Fonts->GetFontDataFromDict(f2);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->FontName, "Bar");
  EXPECT_GE(doc.Doc.Diagnostics().LimitTrips(limits::kMaxDirectFontAnalyses.Name), 2u);
}

TEST(FontAnalysis, WidthsReplaceEverythingAndMissingWidthComesByReference) {
  TFontDoc doc({
      {3, "<< /Type /Font /Subtype /Type1 /BaseFont /Foo /FirstChar 32 /LastChar 40 /Widths [500 600 (x)]"
          " /FontDescriptor 4 0 R >>"},
      {4, "<< /Type /FontDescriptor /FontName /Foo /Flags 32 /MissingWidth 5 0 R >>"},
      {5, "321"},
      {6, "<< /Type /Font /Subtype /Type1 /BaseFont /Foo /FirstChar 250 /LastChar 300"
          " /Widths [1 2 3 4 5 6 7 8] /FontDescriptor 4 0 R >>"},
      {7, "<< /Type /Font /Subtype /Type1 /BaseFont /Foo /FontDescriptor 4 0 R >>"},
  });
  TPDFFontCollectionData* font = doc.Font(3);
  ASSERT_NE(font, nullptr);
  // The descriptor holds a reference to object 5 and not the number itself, so it has to be
  // resolved first.
  EXPECT_EQ(font->MissingWidth, 321);
  EXPECT_EQ(font->Widths[32], 500);
  EXPECT_EQ(font->Widths[33], 600);
  EXPECT_EQ(font->Widths[34], 0);    // not a number
  EXPECT_EQ(font->Widths[35], 321);  // past the array
  EXPECT_EQ(font->Widths[0], 321);
  EXPECT_EQ(font->Widths[255], 321);
  EXPECT_EQ(font->FirstChar, 32);
  EXPECT_EQ(font->LastChar, 40);

  TPDFFontCollectionData* high = doc.Font(6);
  ASSERT_NE(high, nullptr);
  EXPECT_EQ(high->LastChar, 255);  // 300 is read as 255
  // Code 250 takes the first width and 255 the sixth. The seventh and eighth would belong to codes
  // 256 and 257 and are dropped, as the table ends at 255.
  for (int code = 250; code <= 255; ++code) EXPECT_EQ(high->Widths[code], code - 249) << code;
  EXPECT_EQ(high->Widths[249], 321);

  // Without /Widths the descriptor's MissingWidth fills every code.
  TPDFFontCollectionData* none = doc.Font(7);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->Widths[65], 321);
}

// Once /Widths is present, no width of the installed face may remain: code 66 lies outside
// FirstChar to LastChar and gets the MissingWidth 7, not Arial's advance for "B".
TEST(FontAnalysis, WidthsOverrideAnInstalledFontsWidths) {
  TFontDoc doc({{3, "<< /Type /Font /Subtype /TrueType /BaseFont /Arial /FirstChar 65 /LastChar 65 /Widths [123]"
                    " /FontDescriptor 4 0 R >>"},
                {4, "<< /Type /FontDescriptor /FontName /Arial /Flags 32 /MissingWidth 7 >>"}},
               /*installFonts=*/true);
  TPDFFontCollectionData* font = doc.Font(3);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Widths[65], 123);
  EXPECT_EQ(font->Widths[66], 7);
  EXPECT_TRUE(font->Substituted);
  EXPECT_FALSE(font->Embedded);
}

// When both dictionaries have a /FontBBox the descriptor's wins, and the font's own is used only
// without one. Bounds are whole numbers, so 800.4 becomes 800.
TEST(FontAnalysis, DescriptorMetricsAndBounds) {
  TFontDoc doc({{3, "<< /Type /Font /Subtype /Type1 /BaseFont /Foo /FontBBox [1 2 3 4] /FontDescriptor 4 0 R >>"},
                {4, "<< /Type /FontDescriptor /Ascent 0.75 /Descent -250 /FontBBox [-10 -20 900 800.4] /Flags 6 >>"},
                {5, "<< /Type /Font /Subtype /Type1 /BaseFont /Foo /FontBBox [1 2 3 4] >>"}});
  TPDFFontCollectionData* font = doc.Font(3);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Ascent, 750);  // a fraction of the em
  EXPECT_EQ(font->Descent, -250);
  EXPECT_EQ(font->Flags, 6);
  EXPECT_EQ(font->Bound.Left, -10);
  EXPECT_EQ(font->Bound.Bottom, -20);
  EXPECT_EQ(font->Bound.Right, 900);
  EXPECT_EQ(font->Bound.Top, 800);
  TPDFFontCollectionData* plain = doc.Font(5);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->Bound.Left, 1);
  EXPECT_EQ(plain->Bound.Top, 4);
}

TEST(FontAnalysis, SubsetTagStaysInTheNameAndIsMatchedWithout) {
  TFontDoc doc({{3, "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Foo-BoldItalic /FontDescriptor 4 0 R >>"},
                {4, "<< /Type /FontDescriptor /Flags 32 >>"}});
  TPDFFontCollectionData* font = doc.Font(3);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->FontName, "ABCDEF+Foo-BoldItalic");
  // The tag alone marks the font as a subset. Embedded depends on a font program, and this
  // descriptor has none.
  EXPECT_TRUE(font->Subsetted);
  EXPECT_FALSE(font->Embedded);
  // No family "Foo" is installed: the flags decide, without the style.
  if (!FaceInstalled("Foo")) {
    EXPECT_EQ(font->SystemFace, "Arial");
    EXPECT_FALSE(font->SystemBold);
  }
}

TEST(FontAnalysis, FlagsChooseTheFaceOfAnUnknownFont) {
  // In the PDF descriptor flags 1 means fixed pitch, 2 serif and 32 nonsymbolic. So 34 is 32 + 2
  // and gives the serif face, and 3 is 1 + 2, where serif wins over fixed pitch. With neither bit
  // set the choice is Arial.
  const std::vector<std::pair<int, std::string>> cases = {
      {34, "Times New Roman"}, {1, "Courier New"}, {3, "Times New Roman"}, {32, "Arial"}};
  for (const auto& [flags, face] : cases) {
    TFontDoc doc({{3, "<< /Type /Font /Subtype /Type1 /BaseFont /Qzxvw /FontDescriptor 4 0 R >>"},
                  {4, "<< /Type /FontDescriptor /Flags " + std::to_string(flags) + " >>"}});
    TPDFFontCollectionData* font = doc.Font(3);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->SystemFace, face) << flags;
    EXPECT_FALSE(font->SystemItalic);
    EXPECT_TRUE(font->Substituted);
  }
}

TEST(FontAnalysis, HelveticaWithoutDescriptorIsArialWithHelveticaWidths) {
  if (!TablesReady()) GTEST_SKIP() << "needs the font tables";
  TFontDoc doc({{3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
                {4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 65 /LastChar 65 /Widths [999] >>"},
                {5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /FontDescriptor 6 0 R >>"},
                {6, "<< /Type /FontDescriptor /Flags 32 >>"},
                {7, "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>"}},
               /*installFonts=*/true);
  TPDFFontCollectionData* font = doc.Font(3);
  ASSERT_NE(font, nullptr);
  // Without a descriptor the standard font is renamed to its replacement, while widths, ascent and
  // descent still come from the Helvetica metrics. With a descriptor, as for object 5 below, the
  // name stays as written.
  EXPECT_EQ(font->FontName, "Arial");
  EXPECT_EQ(font->Widths['A'], 667);
  EXPECT_EQ(font->Widths[' '], 278);
  EXPECT_EQ(font->Ascent, 718);
  EXPECT_EQ(font->Descent, -207);
  EXPECT_EQ(font->SystemFace, "Arial");
  if (FaceInstalled("Arial")) {
    EXPECT_NE(font->Rasterizer, nullptr);
  }

  // /Widths replaces the metrics widths entirely.
  TPDFFontCollectionData* widths = doc.Font(4);
  ASSERT_NE(widths, nullptr);
  EXPECT_EQ(widths->Widths['A'], 999);
  // Code 66 is outside the one-entry /Widths and there is no descriptor to supply a MissingWidth,
  // so it gets 0 and not the metrics width.
  EXPECT_EQ(widths->Widths['B'], 0);

  // With a descriptor: the system font step, matched through row 6.
  TPDFFontCollectionData* bold = doc.Font(5);
  ASSERT_NE(bold, nullptr);
  EXPECT_EQ(bold->FontName, "Helvetica-Bold");
  EXPECT_EQ(bold->SystemFace, "Arial");
  if (FaceInstalled("Arial")) {
    EXPECT_TRUE(bold->SystemBold);
    // Without /Widths the installed face's advances apply (Helvetica-Bold's
    // "A" is 722 wide); widths of 0 would draw every glyph at one place.
    EXPECT_NEAR(bold->Widths['A'], 722, 2);
  }

  TPDFFontCollectionData* dingbats = doc.Font(7);
  ASSERT_NE(dingbats, nullptr);
  EXPECT_EQ(dingbats->FontName, "VexaDingbats");
  // Required without asking FaceInstalled first, unlike Arial above, so this glyph source must not
  // depend on which faces the system has.
  EXPECT_NE(dingbats->Rasterizer, nullptr);
}

TEST(FontAnalysis, SymbolWithoutDescriptorGetsUnicodeSelectors) {
  if (!TablesReady()) GTEST_SKIP() << "needs the font tables";
  TFontDoc doc({{3, "<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>"}});
  TPDFFontCollectionData* font = doc.Font(3);
  ASSERT_NE(font, nullptr);
  // The selector is the character's Unicode value and not a glyph name, since Symbol places Greek
  // letters on Latin codes. Code 0 has no character there and keeps an empty selector.
  EXPECT_EQ(font->Encoding[65], "U+0391");  // Alpha
  EXPECT_EQ(font->Encoding[0], "");
  EXPECT_GT(font->Widths[65], 0);
}

// Flags 4 marks the font as symbolic. For such an embedded TrueType program the /Differences are
// passed over, so 65 stays "CID:65" and does not become "alpha". The six bytes are only the start
// of a font header, yet they are enough for the TrueType kind.
TEST(FontAnalysis, EmbeddedSymbolicTrueTypeDrawsByCode) {
  TFontDoc doc({{3, "<< /Type /Font /Subtype /TrueType /BaseFont /Sym /FontDescriptor 4 0 R"
                    " /Encoding << /Differences [65 /alpha /beta] >> >>"},
                {4, "<< /Type /FontDescriptor /Flags 4 /FontFile2 5 0 R >>"},
                {5, StreamBody("", std::string("\x00\x01\x00\x00\x00\x00", 6))}},
               /*installFonts=*/true);
  TPDFFontCollectionData* font = doc.Font(3);
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(font->Embedded);
  ASSERT_NE(font->Rasterizer, nullptr);
  EXPECT_EQ(font->Rasterizer->Kind(), TGlyphSourceKind::gsTrueType);
  EXPECT_FALSE(font->Substituted);
  for (int code = 0; code < 256; ++code) EXPECT_EQ(font->Encoding[code], "CID:" + std::to_string(code));
}

TEST(FontAnalysis, Type1DifferencesGoOverTheBuiltInEncoding) {
  // The test needs a real Type 1 program, because the built-in encoding and the advances are read
  // from it.
  if (!Type1Ready()) GTEST_SKIP() << "needs Type 1 programs (FreeType) and " << kSymbolType1;
  const std::string program = FileBytes(kSymbolType1);
  TFontDoc doc({{3, "<< /Type /Font /Subtype /Type1 /BaseFont /Sym /FontDescriptor 4 0 R"
                    " /Encoding << /Differences [66 /foo] >> >>"},
                {4, "<< /Type /FontDescriptor /Flags 4 /FontFile 5 0 R >>"},
                {5, StreamBody("", program)},
                {6, "<< /Type /Font /Subtype /Type1 /BaseFont /Sym /FontDescriptor 4 0 R /Encoding /WinAnsiEncoding >>"}},
               /*installFonts=*/true);
  TPDFFontCollectionData* font = doc.Font(3);
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(font->Embedded);
  ASSERT_NE(font->Rasterizer, nullptr);
  EXPECT_EQ(font->Rasterizer->Kind(), TGlyphSourceKind::gsType1);
  EXPECT_EQ(font->Encoding[65], "Alpha");  // the program's own encoding
  EXPECT_EQ(font->Encoding[66], "foo");    // the difference on top
  // Without /Widths the program's own advances apply (Alpha is 722 wide in
  // the Symbol metrics); a code whose name the program lacks keeps 0.
  EXPECT_NEAR(font->Widths[65], 722, 1);
  // No glyph of the program is called "foo", so there is no advance to take over.
  EXPECT_EQ(font->Widths[66], 0);
  // An encoding name keeps the base encoding.
  TPDFFontCollectionData* named = doc.Font(6);
  // Here /Encoding is a name and not a dictionary, and code 65 reads "A" instead of the program's
  // "Alpha".
  ASSERT_NE(named, nullptr);
  if (TablesReady()) {
    EXPECT_EQ(named->Encoding[65], "A");
  }
}

// Embedded records that the document carries a program, so it stays true even though the program
// is unusable. Substituted tells that a system face draws the text, and the serif flag 2 picks
// Times New Roman.
TEST(FontAnalysis, AType1ProgramThatDoesNotLoadIsDroppedForASystemFont) {
  TFontDoc doc({{3, "<< /Type /Font /Subtype /Type1 /BaseFont /Foo /FontDescriptor 4 0 R >>"},
                {4, "<< /Type /FontDescriptor /Flags 2 /FontFile 5 0 R >>"},
                {5, StreamBody("", "not a font program")}},
               /*installFonts=*/true);
  TPDFFontCollectionData* font = doc.Font(3);
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(font->Embedded);
  EXPECT_TRUE(font->Substituted);
  EXPECT_EQ(font->SystemFace, "Times New Roman");
  EXPECT_GE(doc.Warnings(TWarningKind::wkFontDamaged), 1u);
}

// Names count up from the last number: -3, -2 and -1 take x, y and z outside the table, so "first"
// lands on 0. After 254 and 255 the name w would be 256 and is dropped. The string ends the array,
// so "never" does not reach code 11.
TEST(FontAnalysis, DifferencesAreAppliedAndStopAtAnUnexpectedElement) {
  TFontDoc doc({{3, "<< /Type /Font /Subtype /Type1 /BaseFont /Foo /Encoding 4 0 R /FontDescriptor 5 0 R >>"},
                {4, "<< /Type /Encoding /BaseEncoding /WinAnsiEncoding"
                    " /Differences [-3 /x /y /z /first 254 /u /v /w 10 /ten (junk) /never] >>"},
                {5, "<< /Flags 32 >>"}});
  TPDFFontCollectionData* font = doc.Font(3);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Encoding[0], "first");
  EXPECT_EQ(font->Encoding[254], "u");
  EXPECT_EQ(font->Encoding[255], "v");
  EXPECT_EQ(font->Encoding[10], "ten");
  EXPECT_NE(font->Encoding[11], "never");
  EXPECT_GE(doc.Warnings(TWarningKind::wkFontDamaged), 1u);
}

// A composite font: Type 0 with Identity-H over a CIDFontType2 descendant.
std::map<int, std::string> CompositeFont(const std::string& descendantExtra, const std::string& type0Extra = "",
                                         const std::string& descriptorExtra = "") {
  // The extra strings are placed just before the closing brackets of their dictionaries, so
  // callers can add any entry. Objects 3 to 5 are taken here, and callers put streams and further
  // objects at 6 and up.
  return {
      {3, "<< /Type /Font /Subtype /Type0 /BaseFont /Comp /Encoding /Identity-H /DescendantFonts [4 0 R] " +
              type0Extra + " >>"},
      {4, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Comp /FontDescriptor 5 0 R"
          " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> " +
              descendantExtra + " >>"},
      {5, "<< /Type /FontDescriptor /Flags 32 " + descriptorExtra + " >>"},
  };
}

// The one record mixes both dictionaries: encoding and object number come from the Type 0 font,
// while subtype, system info and widths come from the descendant. The system info is joined with
// hyphens as registry, ordering and supplement.
TEST(FontAnalysis, CompositeFontIsOneRecordOfBoth) {
  TFontDoc doc(CompositeFont("/DW 800 /DW2 [900 -1100]"));
  TPDFFontCollectionData* font = doc.Font(3);
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(font->IsComposite);
  EXPECT_EQ(font->ObjNum, 3u);
  EXPECT_EQ(font->SubType, "CIDFontType2");
  EXPECT_EQ(font->CIDEncoding, "Identity-H");
  EXPECT_EQ(font->CIDSystemInfo, "Adobe-Identity-0");
  ASSERT_TRUE(font->CIDWidths.has_value());
  EXPECT_EQ(font->CIDWidths->Default, 800);
  EXPECT_EQ(font->DW2_v, 900);
  EXPECT_EQ(font->DW2_w1, -1100);
  // The index of the encoding CMap is checked only when the CMap files are there to be found.
  if (CMapsReady()) {
    EXPECT_GE(font->GIDToCIDMap, 0);
  }
  // The descendant itself is not indexed.
  EXPECT_EQ(doc.Fonts->FastGetFontData(4), nullptr);
}

// Covers both forms of /W: "1 [500 600]" lists the widths of consecutive CIDs from 1, and "10 20
// 700" gives one width to a whole range, both ends included. CIDs outside them get 1000, the
// default when /DW is absent.
TEST(FontAnalysis, IdentityHWidthsFromW) {
  TFontDoc doc(CompositeFont("/W [1 [500 600] 10 20 700]"));
  TPDFFontCollectionData* font = doc.Font(3);
  ASSERT_NE(font, nullptr);
  ASSERT_TRUE(font->CIDWidths.has_value());
  auto width = [&](uint16_t code) { return doc.Fonts->SelectGlyph(*font, code).Width; };
  EXPECT_EQ(width(1), 500);
  EXPECT_EQ(width(2), 600);
  for (uint16_t cid = 10; cid <= 20; ++cid) EXPECT_EQ(width(cid), 700) << cid;
  for (uint16_t cid : {0, 3, 9, 21, 65535}) EXPECT_EQ(width(cid), 1000) << cid;
  EXPECT_TRUE(doc.Fonts->SelectGlyph(*font, 1).HasWidth);
}

TEST(FontAnalysis, AProgramInTheOtherKindsEntryIsReadAsWhatItIs) {
  // A CIDFontType0 whose program is TrueType (in /FontFile2), as some
  // writers label their fonts: the TrueType program draws it.
  const std::string program = FileBytes(std::string(QUARVEL_TEST_DATA_DIR) + "/fonts/mac_10.ttf");
  if (program.empty()) GTEST_SKIP() << "no test font";
  auto objects = CompositeFont("", "", "/FontFile2 6 0 R");
  // The replaced text is 12 characters long, as is its substitute. Only the label changes, while
  // the program and its entry stay TrueType.
  objects[4].replace(objects[4].find("CIDFontType2"), 12, "CIDFontType0");
  objects[6] = StreamBody("", program);
  TFontDoc doc(objects, /*installFonts=*/true);
  TPDFFontCollectionData* font = doc.Font(3);
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(font->Embedded);
  ASSERT_NE(font->Rasterizer, nullptr);
  EXPECT_EQ(font->Rasterizer->Kind(), TGlyphSourceKind::gsTrueType);

  // The same program in /FontFile3 labelled CIDFontType0C.
  auto labelled = CompositeFont("", "", "/FontFile3 6 0 R");
  labelled[4].replace(labelled[4].find("CIDFontType2"), 12, "CIDFontType0");
  labelled[6] = StreamBody("/Subtype /CIDFontType0C", program);
  TFontDoc doc3(labelled, /*installFonts=*/true);
  TPDFFontCollectionData* font3 = doc3.Font(3);
  ASSERT_NE(font3, nullptr);
  ASSERT_NE(font3->Rasterizer, nullptr);
  EXPECT_EQ(font3->Rasterizer->Kind(), TGlyphSourceKind::gsTrueType);
}

TEST(FontAnalysis, CIDToGIDMapToZeroBehavesLikeNoEntry) {
  // The length is given because the map contains NUL bytes, at which a plain literal would end.
  // Each CID takes two bytes, high byte first.
  const std::string map("\x00\x00\x00\x05\x00\x00", 6);  // CID 0 -> 0, 1 -> 5, 2 -> 0
  auto objects = CompositeFont("/CIDToGIDMap 6 0 R", "", "/FontFile2 7 0 R");
  objects[6] = StreamBody("", map);
  objects[7] = StreamBody("", "junk program");
  TFontDoc doc(objects);
  TPDFFontCollectionData* font = doc.Font(3);
  ASSERT_NE(font, nullptr);
  // The entry for a font program is enough to set this. The document is opened without installing
  // fonts, and the program itself is junk.
  EXPECT_TRUE(font->Embedded);
  EXPECT_TRUE(font->HasOwnCIDToGIDMap);
  EXPECT_EQ(doc.Fonts->SelectGlyph(*font, 1).Selector, "GID:5");
  // The map sends CID 2 to glyph 0, which is treated like a missing entry, so the CID itself is
  // used as the glyph number.
  EXPECT_EQ(doc.Fonts->SelectGlyph(*font, 2).Selector, "GID:2");
  EXPECT_EQ(doc.Fonts->SelectGlyph(*font, 0).Selector, "GID:0");
  EXPECT_EQ(doc.Fonts->SelectGlyph(*font, 40).Selector, "GID:40");  // past the map
  // Without a /W the widths are /DW.
  EXPECT_EQ(doc.Fonts->SelectGlyph(*font, 1).Width, 1000);
}

// CIDs end at 65535: the list at 70000 is dropped whole, and of the three widths from 65534 on
// only two remain. The kept ranges are 65534, 65535, 30 and 5 to 10, which is where the bound of 4
// comes from. The triple after the negative CID is never read.
TEST(FontAnalysis, WidthArraysAreClampedAndFirstEntriesWin) {
  TFontDoc doc(CompositeFont(
      "/W [70000 [1 2] 65534 [11 12 13] 20 10 500 30 30 600 5 10 100 7 [200] 40 -1 1 50 50 50]"
      " /W2 [100 200 -1000 500 880 65535 [-900 400 800 -800 300 700] 9 3 -1 2 3]"));
  TPDFFontCollectionData* font = doc.Font(3);
  ASSERT_NE(font, nullptr);
  ASSERT_TRUE(font->CIDWidths.has_value());
  const TPDFCIDWidths& w = *font->CIDWidths;
  EXPECT_EQ(w.WidthOf(65534), 11);
  EXPECT_EQ(w.WidthOf(65535), 12);
  EXPECT_EQ(w.WidthOf(15), 1000);  // the reversed range 20..10 is ignored
  EXPECT_EQ(w.WidthOf(30), 600);
  EXPECT_EQ(w.WidthOf(7), 100);    // the first entry of CID 7 wins
  EXPECT_EQ(w.WidthOf(40), 1000);  // parsing ended at the negative last CID
  EXPECT_EQ(w.WidthOf(50), 1000);
  EXPECT_LE(w.Ranges.size(), 4u);
  // The first entry is a range with its three values. The list at 65535 holds two triples, of
  // which the second would belong to CID 65536, and "9 3" is reversed.
  ASSERT_EQ(font->W2.size(), 2u);  // the second triple is past 65535; the reversed range is skipped
  EXPECT_EQ(font->W2[0].StartCID, 100);
  EXPECT_EQ(font->W2[0].EndCID, 200);
  EXPECT_EQ(font->W2[0].w1y, -1000);
  EXPECT_EQ(font->W2[1].StartCID, 65535);
  EXPECT_EQ(font->W2[1].v1y, 800);
  EXPECT_GE(doc.Warnings(TWarningKind::wkFontDamaged), 1u);
}

// The first range is cut to 0 to 65535 and thereby covers every CID. Since earlier entries win,
// the later ones can add nothing and one stored range is enough, whatever numbers the document
// writes.
TEST(FontAnalysis, HugeWidthRangesStayRanges) {
  TFontDoc doc(CompositeFont("/W [0 4000000000 300 0 65535 400 2 [1 2 3 4 5]]"));
  TPDFFontCollectionData* font = doc.Font(3);
  ASSERT_NE(font, nullptr);
  ASSERT_TRUE(font->CIDWidths.has_value());
  EXPECT_EQ(font->CIDWidths->Ranges.size(), 1u);
  EXPECT_EQ(font->CIDWidths->WidthOf(65535), 300);
  EXPECT_EQ(font->CIDWidths->WidthOf(2), 300);
}

// Three descendants that are no CID font: the Type 0 font itself, a simple Type 1 font, and a
// direct Type 0 dictionary that leads back to object 6. Each is refused with a warning, and the
// Type 0 font keeps a usable record with its own name but no glyph source.
TEST(FontAnalysis, DescendantThatIsTheType0FontItselfDoesNotRecurse) {
  TFontDoc doc({{3, "<< /Type /Font /Subtype /Type0 /BaseFont /Loop /Encoding /Identity-H /DescendantFonts [3 0 R] >>"},
                {4, "<< /Type /Font /Subtype /Type0 /BaseFont /Simple /DescendantFonts [5 0 R] >>"},
                {5, "<< /Type /Font /Subtype /Type1 /BaseFont /NotCID >>"},
                {6, "<< /Type /Font /Subtype /Type0 /BaseFont /Direct /DescendantFonts"
                    " [<< /Subtype /Type0 /DescendantFonts [6 0 R] >>] >>"}});
  TPDFFontCollectionData* loop = doc.Font(3);
  ASSERT_NE(loop, nullptr);
  EXPECT_TRUE(loop->IsComposite);
  EXPECT_EQ(loop->FontName, "Loop");
  EXPECT_EQ(loop->SubType, "Type0");
  EXPECT_EQ(loop->CIDEncoding, "Identity-H");
  EXPECT_EQ(loop->Rasterizer, nullptr);
  TPDFFontCollectionData* simple = doc.Font(4);
  ASSERT_NE(simple, nullptr);
  EXPECT_EQ(simple->FontName, "Simple");
  EXPECT_NE(doc.Font(6), nullptr);
  EXPECT_GE(doc.Warnings(TWarningKind::wkFontDamaged), 3u);
}

TEST(FontAnalysis, Type0WithoutDescendantGetsARecordOfItsOwn) {
  // This font is analysed first so that a record already exists. If the Type 0 font without a
  // descendant wrote into the latest record, the name, object number and width checked below would
  // change.
  TFontDoc doc({{3, "<< /Type /Font /Subtype /TrueType /BaseFont /Before /FirstChar 0 /LastChar 0 /Widths [432] >>"},
                {4, "<< /Type /Font /Subtype /Type0 /BaseFont /Orphan /Encoding /Identity-H >>"},
                {5, "<< /Type /Font /Subtype /Type0 /BaseFont /Orphan2 /DescendantFonts [] >>"}});
  TPDFFontCollectionData* before = doc.Font(3);
  ASSERT_NE(before, nullptr);
  TPDFFontCollectionData* orphan = doc.Font(4);
  ASSERT_NE(orphan, nullptr);
  EXPECT_NE(orphan, before);
  EXPECT_EQ(orphan->ObjNum, 4u);
  EXPECT_EQ(orphan->FontName, "Orphan");
  EXPECT_TRUE(orphan->IsComposite);
  // The earlier record is untouched.
  EXPECT_EQ(before->ObjNum, 3u);
  EXPECT_EQ(before->FontName, "Before");
  EXPECT_FALSE(before->IsComposite);
  EXPECT_EQ(before->Widths[0], 432);
  EXPECT_EQ(doc.Font(3), before);
  TPDFFontCollectionData* orphan2 = doc.Font(5);
  ASSERT_NE(orphan2, nullptr);
  EXPECT_NE(orphan2, orphan);
  EXPECT_EQ(orphan2->FontName, "Orphan2");
  // Its text splits and advances, with nothing to draw.
  std::vector<uint16_t> codes;
  doc.Fonts->GetCodeList(*orphan, std::string("\x01\x02\x03", 3), codes);
  // Three bytes give one two-byte code, and the odd last byte is dropped.
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_EQ(codes[0], 0x0102);
  EXPECT_EQ(doc.Fonts->SelectGlyph(*orphan, 0x0102).Width, 1000);
}

// The font record is built by hand here, and the empty document only provides the object to call.
// The list starts with two old values to show that it is replaced and not appended to, also for an
// empty string.
TEST(FontAnalysis, CodeListReadsPairsWithoutCIDSystemInfo) {
  TPDFFontCollectionData font;
  font.IsComposite = true;
  TFontDoc doc({});
  std::vector<uint16_t> codes{9, 9};
  // The length is given because of the escapes above 0x7F and to fix the count at five bytes. The
  // fifth, 0xEF, has no partner and yields no code.
  doc.Fonts->GetCodeList(font, std::string("\x12\x34\xAB\xCD\xEF", 5), codes);
  ASSERT_EQ(codes.size(), 2u);
  EXPECT_EQ(codes[0], 0x1234);
  EXPECT_EQ(codes[1], 0xABCD);
  doc.Fonts->GetCodeList(font, "", codes);
  EXPECT_TRUE(codes.empty());
  // With CIDSystemInfo and no encoding CMap: no codes.
  font.CIDSystemInfo = "Adobe-Japan1-4";
  // A negative index stands for no encoding CMap. Once the system info is set the bytes are no
  // longer paired up as codes by default, so "ab" gives nothing.
  font.GIDToCIDMap = -1;
  doc.Fonts->GetCodeList(font, "ab", codes);
  EXPECT_TRUE(codes.empty());
}

TEST(FontAnalysis, Type3KeepsItsMatrixAndProcedures) {
  TFontDoc doc({{3, "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 750 750] /FontMatrix [0 0.001 0.001 0 0 0]"
                    " /CharProcs << /a 4 0 R /b 5 0 R /c 6 0 R >> /Encoding << /Differences [97 /a /b /zzz] >>"
                    " /FirstChar 97 /LastChar 99 /Widths [1000 900 800] /Resources << >> >>"},
                {4, StreamBody("", "1000 0 d0 0 0 750 750 re f")},
                {5, "(not a stream)"},
                {6, StreamBody("", "never named")},
                {7, "<< /Type /Font /Subtype /Type3 /FontMatrix [1 2 3] /CharProcs 8 0 R"
                    " /Encoding << /Differences [0 /x] >> >>"},
                {8, "<< /x 4 0 R >>"}},
               /*installFonts=*/true);
  TPDFFontCollectionData* font = doc.Font(3);
  ASSERT_NE(font, nullptr);
  ASSERT_NE(font->Rasterizer, nullptr);
  ASSERT_EQ(font->Rasterizer->Kind(), TGlyphSourceKind::gsType3);
  // The static_cast does no check at run time, so it relies on the Kind test just before it.
  auto* type3 = static_cast<TPDFType3Rasterizer*>(font->Rasterizer.get());
  const TPDFType3Rasterizer::TMatrix expected{0, 0.001, 0.001, 0, 0, 0};
  EXPECT_EQ(type3->FontMatrix(), expected);  // a first element of 0 is kept
  ASSERT_NE(type3->GetCharProc("a"), nullptr);
  EXPECT_EQ(*type3->GetCharProc("a"), "1000 0 d0 0 0 750 750 re f");
  ASSERT_NE(type3->GetCharProc("b"), nullptr);
  // "b" is named by the encoding, but its entry is a string and not a stream. It gets an empty
  // procedure, whereas "zzz", which has no entry in /CharProcs, gets none.
  EXPECT_TRUE(type3->GetCharProc("b")->empty());
  EXPECT_EQ(type3->GetCharProc("zzz"), nullptr);
  EXPECT_EQ(type3->GetCharProc("c"), nullptr);  // no code reaches it
  EXPECT_EQ(type3->Dict(), doc.Dict(3));
  EXPECT_EQ(font->Encoding[97], "a");
  EXPECT_EQ(font->Widths[98], 900);
  EXPECT_FALSE(font->Substituted);

  TPDFFontCollectionData* other = doc.Font(7);
  ASSERT_NE(other, nullptr);
  auto* second = static_cast<TPDFType3Rasterizer*>(other->Rasterizer.get());
  ASSERT_NE(second, nullptr);
  const TPDFType3Rasterizer::TMatrix identity{1, 0, 0, 1, 0, 0};
  // The /FontMatrix of this font has only three elements, so it is passed over as a whole and not
  // filled up.
  EXPECT_EQ(second->FontMatrix(), identity);  // not six numbers
  ASSERT_NE(second->GetCharProc("x"), nullptr);
  // One stream, decoded once, serves both fonts.
  EXPECT_EQ(second->GetCharProc("x"), type3->GetCharProc("a"));
}

// A Type 3 font draws by its own procedures, so even with no glyph source made it is not handed to
// a system face.
TEST(FontAnalysis, Type3WithoutInstallingHasNoGlyphSourceNorSystemFont) {
  TFontDoc doc({{3, "<< /Type /Font /Subtype /Type3 /CharProcs << >> >>"}});
  TPDFFontCollectionData* font = doc.Font(3);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Rasterizer, nullptr);
  EXPECT_FALSE(font->Substituted);
}

// The font has no program and its ordering is Identity, so its CIDs name no characters of a known
// collection and no Unicode table is attached. The name is changed to the family with the style
// after a comma, and the style is also kept as SystemBold.
TEST(FontAnalysis, AdobeIdentityRuleRenamesCourierStd) {
  TFontDoc doc({{3, "<< /Type /Font /Subtype /Type0 /BaseFont /CourierStd-Bold /Encoding /Identity-H"
                    " /DescendantFonts [4 0 R] >>"},
                {4, "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /CourierStd-Bold /FontDescriptor 5 0 R"
                    " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> >>"},
                {5, "<< /Type /FontDescriptor /Flags 33 >>"}});
  TPDFFontCollectionData* font = doc.Font(3);
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(font->AdobeGIDType0);
  EXPECT_EQ(font->FontName, "Courier,Bold");
  EXPECT_TRUE(font->Substituted);
  EXPECT_TRUE(font->SystemBold);
  EXPECT_EQ(font->CIDToUnicode, nullptr);
}

TEST(FontAnalysis, NonEmbeddedCJKFontGetsTheCollectionTableAndAFace) {
  TFontDoc doc({{3, "<< /Type /Font /Subtype /Type0 /BaseFont /MS-Mincho /Encoding /UniJIS-UCS2-H"
                    " /DescendantFonts [4 0 R] >>"},
                {4, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /MS-Mincho /FontDescriptor 5 0 R"
                    " /CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 4 >> /DW 1000 >>"},
                {5, "<< /Type /FontDescriptor /Flags 6 >>"}},
               /*installFonts=*/true);
  TPDFFontCollectionData* font = doc.Font(3);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->CIDSystemInfo, "Adobe-Japan1-4");
  EXPECT_TRUE(font->Substituted);
  // 128 is the Windows character set number for Shift-JIS. The table checked below belongs to code
  // page 932, which is also Japanese.
  EXPECT_EQ(font->SystemCharset, 128);
  EXPECT_FALSE(font->AdobeGIDType0);
  // The checks above need no data files and run in any setup. Each skip from here on leaves out
  // only what depends on the files it names.
  if (!TablesReady()) GTEST_SKIP() << "needs the font tables";
  ASSERT_NE(font->CIDToUnicode, nullptr);
  EXPECT_EQ(font->CIDToUnicode, CIDUnicodeTable(932));
  if (FaceInstalled("MS Mincho")) {
    EXPECT_NE(font->Rasterizer, nullptr);
  }
  if (!CMapsReady()) GTEST_SKIP() << "needs the CMaps";
  // UniJIS-UCS2-H: the code is UCS-2; its CID's Unicode value addresses
  // the installed face.
  const TGlyphChoice choice = doc.Fonts->SelectGlyph(*font, 0x3042);  // HIRAGANA LETTER A
  EXPECT_EQ(choice.Selector, "U+3042");
  EXPECT_EQ(choice.Width, 1000);
}

TEST(FontAnalysis, SubstitutedFontWithToUnicodeIsAddressedByUnicode) {
  if (!CMapsReady()) GTEST_SKIP() << "needs the CMaps";
  const std::string toUnicode =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange <0000> <FFFF>"
      " endcodespacerange 2 beginbfchar <0003> <0041> <0004> <D83DDE00> endbfchar endcmap end end";
  auto objects = CompositeFont("", "/ToUnicode 6 0 R");
  objects[6] = StreamBody("", toUnicode);
  TFontDoc withMap(objects);
  TPDFFontCollectionData* font = withMap.Font(3);
  ASSERT_NE(font, nullptr);
  ASSERT_NE(font->ToUnicodeMap, nullptr);
  EXPECT_FALSE(font->Embedded);
  EXPECT_TRUE(font->Substituted);
  EXPECT_EQ(withMap.Fonts->SelectGlyph(*font, 3).Selector, "U+0041");
  EXPECT_EQ(withMap.Fonts->SelectGlyph(*font, 4).Selector, "U+1F600");
  // Unmapped, and beyond the 355-entry table: the CID itself.
  EXPECT_EQ(withMap.Fonts->SelectGlyph(*font, 400).Selector, "GID:400");
}

TEST(FontAnalysis, EmbeddedCMapStreamIsRegisteredUnderItsName) {
  const std::string cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Custom-H def"
      " 1 begincodespacerange <00> <FF> endcodespacerange 1 begincidrange <20> <7E> 1 endcidrange endcmap end end";
  auto objects = CompositeFont("", "", "");
  // The Type 0 font is written anew so that /Encoding refers to the stream in object 6 and not to
  // a predefined name.
  objects[3] = "<< /Type /Font /Subtype /Type0 /BaseFont /Comp /Encoding 6 0 R /DescendantFonts [4 0 R] >>";
  objects[6] = StreamBody("/Type /CMap /CMapName /Custom-H", cmap);
  TFontDoc doc(objects);
  TPDFFontCollectionData* font = doc.Font(3);
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(font->EncodingBuiltIn);
  EXPECT_EQ(font->CIDEncoding, "Custom-H");
  EXPECT_GE(font->GIDToCIDMap, 0);
  if (!CMapsReady()) GTEST_SKIP() << "needs the CMaps";
  EXPECT_TRUE(font->SingleByteCMap);
  std::vector<uint16_t> codes;
  doc.Fonts->GetCodeList(*font, "AB", codes);
  // The two-digit codes of the CID range make the CMap single-byte, so two bytes give two codes.
  // What is listed is the character code 0x41 and not its CID, which would be 0x41 - 0x20 + 1 =
  // 0x22.
  ASSERT_EQ(codes.size(), 2u);
  EXPECT_EQ(codes[0], 0x41);
}

// The map belongs to the stream and not to the font, so fonts that refer to the same object get
// the same pointer. The name /Identity-H needs no stream and likewise yields one identity map for
// both fonts.
TEST(FontAnalysis, FontsSharingAToUnicodeStreamShareItsMap) {
  TFontDoc doc({{3, "<< /Type /Font /Subtype /TrueType /BaseFont /A /ToUnicode 5 0 R >>"},
                {4, "<< /Type /Font /Subtype /TrueType /BaseFont /B /ToUnicode 5 0 R >>"},
                {5, StreamBody("", "1 beginbfchar <41> <0042> endbfchar")},
                {6, "<< /Type /Font /Subtype /TrueType /BaseFont /C /ToUnicode /Identity-H >>"},
                {7, "<< /Type /Font /Subtype /TrueType /BaseFont /D /ToUnicode /Identity-H >>"}});
  TPDFFontCollectionData* a = doc.Font(3);
  TPDFFontCollectionData* b = doc.Font(4);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(a->ToUnicodeMap, nullptr);
  EXPECT_EQ(a->ToUnicodeMap, b->ToUnicodeMap);
  TPDFFontCollectionData* c = doc.Font(6);
  TPDFFontCollectionData* d = doc.Font(7);
  ASSERT_NE(c->ToUnicodeMap, nullptr);
  EXPECT_TRUE(c->ToUnicodeMap->IdentityMapping());
  EXPECT_EQ(c->ToUnicodeMap, d->ToUnicodeMap);
}

TEST(FontAnalysis, ProgramLoadsAreCountedAgainstTheirLimit) {
  TFontDoc doc({});
  // A separate TFontObjects, so that the bytes charged start from zero.
  TFontObjects objects(doc.Doc);
  EXPECT_TRUE(objects.ChargeProgram(limits::kMaxFontProgramBytes - 10, 3));
  // Brings the total exactly to the limit, which is still allowed. The next single byte is refused
  // although it is charged to another font object, so the sum runs over the fonts together, and
  // only that refusal counts as a trip.
  EXPECT_TRUE(objects.ChargeProgram(10, 3));
  EXPECT_FALSE(objects.ChargeProgram(1, 4));
  EXPECT_EQ(doc.Doc.Diagnostics().LimitTrips(limits::kMaxFontProgramBytes.Name), 1u);
}

}  // namespace
}  // namespace quarvel::pdf::fonts::test
