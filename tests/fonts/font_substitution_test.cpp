// The substitution rules of non-embedded fonts: FontMatchSystemName over a
// given family list, the CJK face tables, CJKCharsetForCMap and the family
// choice of SubstituteCJKFace.
#include "pdf/fonts/font_substitution.h"

#include <gtest/gtest.h>

#include "tests/fonts/font_test_util.h"

namespace quarvel::pdf::fonts::test {
namespace {

// The list has no family starting with Q, so the name Qzxvw always ends in the flags fallback. It
// holds Zed Bold without a plain Zed, which the test of style-named families needs.
const std::vector<std::string> kFamilies = {"Arial", "Arial Black", "Courier New", "DejaVu Sans", "Foo",
                                            "Gill Sans", "Minion Pro", "Times New Roman", "Zed Bold"};

TEST(FontMatchSystemName, FlagsDecideWhenNoFamilyMatches) {
  // Flags are the bits of the PDF font descriptor: 1 fixed pitch, 2 serif, 32 nonsymbolic, 64
  // italic. Here 34 = 32 + 2, and the serif bit picks Times New Roman.
  EXPECT_EQ(FontMatchSystemName("Qzxvw", 34, kFamilies).Family, "Times New Roman");
  EXPECT_EQ(FontMatchSystemName("Qzxvw", 1, kFamilies).Family, "Courier New");
  // With both bits set, 3 = 1 + 2, serif wins over fixed pitch.
  EXPECT_EQ(FontMatchSystemName("Qzxvw", 3, kFamilies).Family, "Times New Roman");
  EXPECT_EQ(FontMatchSystemName("Qzxvw", 32, kFamilies).Family, "Arial");
  // The fallback family is returned even if the given list does not contain it, so a caller cannot
  // take the result as proof of an installed family.
  EXPECT_EQ(FontMatchSystemName("Qzxvw", 0, {}).Family, "Arial");
  // Italic is set by flag 64. The Bold of the name is dropped because no family matched it.
  const TSystemFace italic = FontMatchSystemName("Qzxvw-Bold", 64 + 2, kFamilies);
  EXPECT_EQ(italic.Family, "Times New Roman");
  EXPECT_TRUE(italic.Italic);
  EXPECT_FALSE(italic.Bold);  // the name's style does not apply here
}

TEST(FontMatchSystemName, SubsetTagAndStyleSuffixes) {
  // Six capitals and a plus are removed first, then the style suffix is split off, which leaves
  // Foo to be looked up in the list.
  const TSystemFace face = FontMatchSystemName("ABCDEF+Foo-BoldItalic", 0, kFamilies);
  EXPECT_EQ(face.Family, "Foo");
  EXPECT_TRUE(face.Bold);
  EXPECT_TRUE(face.Italic);

  const TSystemFace bold = FontMatchSystemName("Foo-Bold", 0, kFamilies);
  EXPECT_EQ(bold.Family, "Foo");
  EXPECT_TRUE(bold.Bold);
  EXPECT_FALSE(bold.Italic);

  const TSystemFace oblique = FontMatchSystemName("Foo-Oblique", 0, kFamilies);
  EXPECT_TRUE(oblique.Italic);
  EXPECT_FALSE(oblique.Bold);

  // A tag of lower-case letters is no subset tag: the name is cut at "+".
  EXPECT_EQ(FontMatchSystemName("abcdef+Foo", 0, kFamilies).Family, "Arial");
  // The part before the plus is what gets matched. Here that is Foo; in the line above it is
  // abcdef, which matches no family, so flags 0 give Arial.
  EXPECT_EQ(FontMatchSystemName("Foo+abcdef", 0, kFamilies).Family, "Foo");
}

TEST(FontMatchSystemName, SqueezedNamesItalicAndRegular) {
  // Spaces in the family names do not count in the comparison, as PostScript names cannot contain
  // them. A Regular suffix is dropped without setting a style.
  EXPECT_EQ(FontMatchSystemName("GillSans", 0, kFamilies).Family, "Gill Sans");
  EXPECT_EQ(FontMatchSystemName("MinionPro-Regular", 0, kFamilies).Family, "Minion Pro");
  // The style word is also recognised when no hyphen or comma separates it from the family.
  const TSystemFace italic = FontMatchSystemName("FooItalic", 0, kFamilies);
  EXPECT_EQ(italic.Family, "Foo");
  EXPECT_TRUE(italic.Italic);
  // With a style, a family named name + "Bold" is taken first.
  const TSystemFace zed = FontMatchSystemName("Zed,Bold", 0, kFamilies);
  EXPECT_EQ(zed.Family, "Zed Bold");
  EXPECT_TRUE(zed.Bold);
  // Only families starting with the name's first letter are compared.
  EXPECT_EQ(FontMatchSystemName("arial", 0, kFamilies).Family, "Arial");  // flags fallback, not a match
  // An empty name has no first letter to compare and goes straight to the flags, where 2 means
  // serif.
  EXPECT_EQ(FontMatchSystemName("", 2, kFamilies).Family, "Times New Roman");
}

TEST(FontMatchSystemName, StandardFontsBecomeTheirSystemNames) {
  // Mapping the standard names depends on the font tables, so without them the test is skipped and
  // not failed.
  if (!TablesReady()) GTEST_SKIP() << "needs the font tables";
  const TSystemFace bold = FontMatchSystemName("Helvetica-Bold", 0, kFamilies);
  EXPECT_EQ(bold.Family, "Arial");
  // Flags 0 alone would also give Arial, but the fallback ignores the style in the name. A true
  // Bold therefore shows that the name itself was mapped.
  EXPECT_TRUE(bold.Bold);
  const TSystemFace courier = FontMatchSystemName("Courier-Oblique", 0, kFamilies);
  // The flags fallback would give Arial here, so Courier New can only come from the standard font
  // name.
  EXPECT_EQ(courier.Family, "Courier New");
  EXPECT_TRUE(courier.Italic);
  EXPECT_EQ(FontMatchSystemName("Times-Roman", 0, kFamilies).Family, "Times New Roman");
  EXPECT_EQ(FontMatchSystemName("ArialMT", 0, kFamilies).Family, "Arial");
  EXPECT_EQ(FontMatchSystemName("TimesNewRomanPSMT", 0, kFamilies).Family, "Times New Roman");
}

// One row of the table below: the four inputs of CJKFaceForBaseFont, followed by the face and
// character set it must choose.
struct TCJKCase {
  std::string BaseFont;
  // Selects one of two rule sets, which can disagree on the same input: MatissePlus-B gives MS
  // PGothic when true and MS Mincho when false.
  bool TrueType;
  int32_t Flags;
  // Rows with zero bytes pass an explicit length. Without it the string would end at the first
  // zero, and "\x02\x0B\x00\x09" would keep two bytes of its four.
  std::string Panose;
  std::string Face;
  // Rows that leave this out expect -1, the value of a choice that names no character set.
  int32_t Charset = -1;
};

TEST(CJKFaceForBaseFont, NameTables) {
  // These names are given as escaped bytes because they are not valid UTF-8: a character there
  // cannot start with 0x82 or 0x90. The table must match them byte by byte.
  const std::string msMincho932 = "\x82\x6C\x82\x72\x96\xBE\x92\xA9";
  const std::string msPGothicSpaced932 = "\x82\x6C\x82\x72\x82\x6F\x20\x83\x53\x83\x56\x83\x62\x83\x4E";
  const std::string pMingLiu932 = "\x90\x56\x8D\xD7\x96\xBE\xE9\x93";
  // A name with a row ignores the flags; one without falls to Panose or flags. On the TrueType
  // path bits 2 and 8 outweigh 4, so 14 = 2 + 4 + 8 gives MS PMincho where 4 alone gives MS
  // PGothic. Bit 1 turns the proportional face into the fixed one there, but does the opposite on
  // the Type 1 path. With no deciding bit, TrueType keeps the font's own name and Type 1 takes MS
  // Mincho.
  const std::vector<TCJKCase> cases = {
      // TrueType path.
      {"HGPGothicE", true, 0, "", "MS PGothic"},
      {"HGPSoeiKakugothicUB", true, 14, "", "MS PMincho"},
      {"HGSSoeiKakugothicUB", true, 6, "", "MS PGothic"},
      {"HGSSoeiKakupoptai", true, 0, "", "MS PGothic"},
      {"SimSun,Bold", true, 0, "", "SimSun"},
      {"HYSMyeongJo-Medium", true, 0, "", "SimSun"},
      {"HGPSoeiKakupoptai", true, 0, "", "MS PMincho"},
      {"YentiEGP-Medium-SJIS", true, 0, "", "MS PGothic"},
      {"HGPSoeiPresenceEB", true, 0, "", "MS PMincho"},
      {"MS-Mincho", true, 0, "", "MS Mincho", 128},
      {"MS-PGothic", true, 0, "", "MS PGothic"},
      {"MS-Gothic", true, 0, "", "MS Gothic"},
      {"Century", true, 0, "", "MS Gothic"},
      {msMincho932, true, 0, "", "MS Mincho"},
      {msMincho932 + ",Bold", true, 0, "", "MS Mincho"},
      {"ＭＳＰ明朝", true, 0, "", "MS PMincho"},
      {msPGothicSpaced932, true, 0, "", "MS PGothic"},
      {"Meiryo", true, 0, "", "MS PGothic"},
      {pMingLiu932, true, 0, "", "PMingLiu"},
      {"標楷體", true, 0, "", "DFKai-SB"},
      {"RodinPlus-DB", true, 0, "", "MS PGothic"},
      {"HGMaruGothicMPRO", true, 0, "", "MS PMincho"},
      {"DFKaiShu-SB-Estd-BF", true, 0, "", "DFKai-SB"},
      {"PMingLiU", true, 0, "", "PMingLiU"},
      // Case-sensitive prefixes; a subset tag hides the name.
      {"ms-mincho", true, 0, "", "ms-mincho"},
      {"ABCDEF+MS-Mincho", true, 2, "", "MS PMincho"},
      // Type 1 path.
      {"HeiseiKakuGo-W5", false, 0, "", "MS Gothic"},
      {"HYGoThic-Medium", false, 0, "", "Dotum"},
      {"Ryumin-Light", false, 0, "", "MS Mincho"},
      {"STSongStd-Light-Acro", false, 0, "", "MS Mincho"},
      {"KozMinPr6N-Regular", false, 0, "", "MS PMincho"},
      {"AdobeSongStd-Light", false, 0, "", "MS PMincho"},
      {"KozGoPr6N-Medium", false, 0, "", "MS PGothic"},
      {"GothicBBB-Medium", false, 0, "", "MS PGothic"},
      {"MatissePlus-B", false, 0, "", "MS Mincho"},
      {"MatissePlus-B", true, 0, "", "MS PGothic"},
      {"MS-Mincho", false, 0, "", "MS Mincho"},  // no row: the flags
      // Panose (bytes 1, 2 and 4).
      {"Unknown", true, 0, std::string("\x02\x0B\x00\x09", 4), "MS PGothic"},
      {"Unknown", true, 0, std::string("\x02\x0B\x00\x00", 4), "MS Gothic"},
      {"Unknown", false, 0, std::string("\x02\x02\x00\x09", 4), "MS PMincho"},
      {"Unknown", false, 2, std::string("\x02\x02\x00\x00", 4), "MS Mincho"},
      {"Unknown", true, 0, std::string("\x02\x0B\x00\x05", 4), "MS Mincho"},
      {"Unknown", true, 0, std::string("\x02\x0B", 2), "MS Mincho"},
      // Flags, TrueType path.
      {"Unknown", true, 1 | 2, "", "MS Mincho"},
      {"Unknown", true, 1 | 4, "", "MS Gothic"},
      {"Unknown", true, 1 | 8, "", "MS Mincho"},
      {"Unknown", true, 1, "", "MS Mincho"},
      {"Unknown", true, 14, "", "MS PMincho"},
      {"Unknown", true, 2, "", "MS PMincho"},
      {"Unknown", true, 4, "", "MS PGothic"},
      {"Unknown", true, 8, "", "MS PMincho"},
      {"Unknown", true, 32, "", "Unknown"},
      // Flags, Type 1 path.
      {"Unknown", false, 1 | 2, "", "MS PMincho"},
      {"Unknown", false, 1 | 4, "", "MS PGothic"},
      {"Unknown", false, 1 | 8, "", "MS PMincho"},
      {"Unknown", false, 1, "", "MS Mincho"},
      {"Unknown", false, 2, "", "MS Mincho"},
      {"Unknown", false, 4, "", "MS Gothic"},
      {"Unknown", false, 8, "", "MS Mincho"},
      {"Unknown", false, 0, "", "MS Mincho"},
  };
  for (const TCJKCase& c : cases) {
    const TCJKFaceChoice choice = CJKFaceForBaseFont(c.BaseFont, c.TrueType, c.Flags, c.Panose);
    // Many rows share the name Unknown, so the message adds the path and the flags to tell them
    // apart.
    EXPECT_EQ(choice.Face, c.Face) << c.BaseFont << (c.TrueType ? " (TrueType)" : " (Type 1)") << " flags "
                                   << c.Flags;
    EXPECT_EQ(choice.Charset, c.Charset) << c.BaseFont;
  }
}

TEST(CJKCharsetForCMap, ByNameThenByCollection) {
  // Columns are CMap name, collection, character set and code page. The name decides first. The
  // collection is consulted only for Identity-H and Identity-V, so Custom with a Japanese
  // collection still gives zeros. Names are case-sensitive: H is Japanese, h is unknown.
  const std::vector<std::tuple<std::string, std::string, int32_t, int32_t>> cases = {
      {"UniJIS-UCS2-H", "", 128, 932},
      {"90ms-RKSJ-H", "", 128, 932},
      {"H", "", 128, 932},
      {"V", "", 128, 932},
      {"78-EUC-V", "", 128, 932},
      {"Hankaku", "", 128, 932},
      {"WP-Symbol", "", 128, 932},
      {"UniGB-UCS2-H", "", 134, 936},
      {"GBK-EUC-H", "", 134, 936},
      {"KSC-EUC-H", "", 129, 949},
      {"UniKS-UCS2-H", "", 129, 949},
      {"ETen-B5-H", "", 136, 950},
      {"UniCNS-UCS2-H", "", 136, 950},
      {"Identity-H", "Adobe-Japan1-6", 128, 932},
      {"Identity-V", "Adobe-GB1-5", 134, 936},
      {"Identity-H", "Adobe-Korea1-2", 129, 949},
      {"Identity-H", "Adobe-CNS1-4", 136, 950},
      {"Identity-H", "Adobe-Identity-0", 0, 0},
      {"Identity-H", "", 0, 0},
      {"Custom", "Adobe-Japan1-6", 0, 0},
      {"", "", 0, 0},
      {"h", "", 0, 0},
  };
  for (const auto& [name, info, charset, codePage] : cases) {
    const TCJKCharset result = CJKCharsetForCMap(name, info);
    EXPECT_EQ(result.Charset, charset) << name << " " << info;
    EXPECT_EQ(result.CodePage, codePage) << name << " " << info;
  }
}

TEST(SubstituteCJKFace, FamilyChoice) {
  // The first list stands for the families that support the wanted character set, the second for
  // the families FontMatchSystemName searches when neither the face nor its native name is in the
  // first.
  const std::vector<std::string> japanese = {"IPAGothic", "MS Gothic", "ＭＳ 明朝"};
  const std::vector<std::string> latin = {"Arial", "Times New Roman"};
  EXPECT_EQ(ChooseCJKFamily("MS Gothic", "Foo", 0, japanese, latin), "MS Gothic");
  // The native name (the spaced spelling after the plain one).
  EXPECT_EQ(ChooseCJKFamily("MS Mincho", "Foo", 0, japanese, latin), "ＭＳ 明朝");
  // The native name is also recognised in its byte spelling, and the result keeps the spelling of
  // the list so that it can be used to open that family.
  EXPECT_EQ(ChooseCJKFamily("MS Mincho", "Foo", 0, {"\x82\x6C\x82\x72\x96\xBE\x92\xA9"}, latin),
            "\x82\x6C\x82\x72\x96\xBE\x92\xA9");
  // Else FontMatchSystemName of the font name.
  EXPECT_EQ(ChooseCJKFamily("MS PMincho", "Qzx", 2, japanese, latin), "Times New Roman");
  // No family of the character set: the face itself (the platform's
  // default takes over).
  EXPECT_EQ(ChooseCJKFamily("MS PMincho", "Qzx", 2, {}, latin), "MS PMincho");

  bool bold = false, italic = false;
  CJKStyleOfName("Foo,BoldItalic", bold, italic);
  EXPECT_TRUE(bold && italic);
  // Both variables are still true from the call before. Bold coming back false shows that the
  // function writes both results and does not merely add styles.
  CJKStyleOfName("Foo,Italic", bold, italic);
  EXPECT_TRUE(!bold && italic);
  // Clearing first means that a false result shows no style was found. Only a style after a comma
  // counts here, whereas FontMatchSystemName also accepts Foo-Bold.
  bold = italic = false;
  CJKStyleOfName("Foo-Bold", bold, italic);
  EXPECT_TRUE(!bold && !italic);
}

TEST(SubstituteCJKFace, AdobeIdentityNames) {
  // The style suffix is rewritten into the comma form that CJKStyleOfName reads, and Oblique
  // becomes Italic on the way.
  EXPECT_EQ(AdobeIdentityFontName("CourierStd-Bold", false), "Courier,Bold");
  EXPECT_EQ(AdobeIdentityFontName("CourierStd-BoldOblique", true), "Courier,BoldItalic");
  EXPECT_EQ(AdobeIdentityFontName("CourierStd-Oblique", false), "Courier,Italic");
  EXPECT_EQ(AdobeIdentityFontName("CourierStd", false), "Courier");
  // A subset tag does not hide the name here, unlike in CJKFaceForBaseFont.
  EXPECT_EQ(AdobeIdentityFontName("ABCDEF+DFKaiShu-SB-Estd-BF", true), "DFKai-SB");
  EXPECT_EQ(AdobeIdentityFontName("DFKaiShu-SB-Estd-BF", false), "DFKaiShu-SB-Estd-BF");
  EXPECT_EQ(AdobeIdentityFontName("Other", true), "Other");
}

}  // namespace
}  // namespace quarvel::pdf::fonts::test
