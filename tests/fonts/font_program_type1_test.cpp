// TPDFType1Decoder: Type 1 programs (PFB, PFA, /FontFile), bare and
// CID-keyed CFF and OpenType/CFF, seac accents, FontMatrix scaling and the
// built-in encoding.
#include <gtest/gtest.h>

#include "pdf/fonts/font_program.h"
#include "tests/fonts/font_program_test_util.h"

namespace quarvel::pdf::fonts {
namespace {

using testing::CountVerbs;
using testing::ExpectWellFormed;
using testing::ReadFont;

// The parameter is a file name in the fonts test data. Each test body runs once per file, so its
// expected boxes and names must hold for all of them.
class Type1Forms : public ::testing::TestWithParam<const char*> {};

TEST_P(Type1Forms, DrawsTheGlyphs) {
  auto decoder = TPDFType1Decoder::LoadType1(ReadFont(GetParam()));
  ASSERT_NE(decoder, nullptr);
  EXPECT_EQ(decoder->Kind(), TGlyphSourceKind::gsType1);
  EXPECT_TRUE(decoder->HasGlyphs());
  EXPECT_FALSE(decoder->IsCIDFont());
  const TGlyphOutline* a = decoder->Outline("A");
  EXPECT_BOX(a, 50, 0, 550, 700);
  ExpectWellFormed(*a);
  EXPECT_BOX(decoder->Outline("acute"), 100, 750, 200, 850);
  const TGlyphOutline* b = decoder->Outline("B");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(CountVerbs(*b, TGlyphOutline::vCubic), 1u);
  // A glyph that draws nothing is still found: it gives a non-null, empty outline. A null result
  // is kept for names and selectors that select no glyph.
  const TGlyphOutline* space = decoder->Outline("space");
  ASSERT_NE(space, nullptr);
  EXPECT_TRUE(space->Empty());
  EXPECT_EQ(decoder->Outline("nothing"), nullptr);
  // The name .notdef gives null although glyph 0 exists and can be reached as GID:0 on the next
  // line.
  EXPECT_EQ(decoder->Outline(".notdef"), nullptr);
  EXPECT_NE(decoder->Outline("GID:0"), nullptr);
  EXPECT_EQ(decoder->Outline("GID:99"), nullptr);
  EXPECT_EQ(decoder->Outline("CID:1"), nullptr);
  // Asking again gives the same pointer, so the outline is kept by the decoder and not built anew
  // for each call.
  EXPECT_EQ(decoder->Outline("A"), a);
}

TEST_P(Type1Forms, SeacGlyphDrawsBaseAndAccent) {
  // Aacute = seac: A, and acute moved by (adx - asb, ady) = (100, 20).
  auto decoder = TPDFType1Decoder::LoadType1(ReadFont(GetParam()));
  ASSERT_NE(decoder, nullptr);
  const TGlyphOutline* seac = decoder->Outline("Aacute");
  // The acute spans 100 to 200 by 750 to 850 on its own. Moved by (100, 20) it spans 200 to 300 by
  // 770 to 870, so only the top of the box differs from that of A.
  EXPECT_BOX(seac, 50, 0, 550, 870);
  ExpectWellFormed(*seac);
  // One move comes from the base and one from the accent. A box check alone could miss an accent
  // lost inside the base.
  EXPECT_EQ(CountVerbs(*seac, TGlyphOutline::vMove), 2u);
}

TEST_P(Type1Forms, BuiltInEncoding) {
  auto decoder = TPDFType1Decoder::LoadType1(ReadFont(GetParam()));
  ASSERT_NE(decoder, nullptr);
  TEncodingNames encoding;
  ASSERT_TRUE(decoder->GetEncoding(encoding));
  EXPECT_EQ(encoding[65], "A");
  EXPECT_EQ(encoding[66], "B");
  EXPECT_EQ(encoding[97], "Aacute");  // the array's own name
  EXPECT_EQ(encoding[194], "acute");
  EXPECT_EQ(encoding[32], "space");
  EXPECT_EQ(encoding[67], "C");  // left at .notdef by the array: the standard name
}

INSTANTIATE_TEST_SUITE_P(Type1, Type1Forms, ::testing::Values("type1.pfb", "type1.pfa", "type1_fontfile.bin"),
                         [](const auto& info) {
                           // Google Test allows only letters, digits and underscores in a
                           // parameter name, so type1.pfb becomes type1_pfb.
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '.') c = '_';
                           return name;
                         });

TEST(Type1Decoder, FontMatrixScalingOfType1) {
  // FontMatrix [0.0005 0 0 0.0005 0 0]: coordinates twice as large.
  auto decoder = TPDFType1Decoder::LoadType1(ReadFont("type1_2000.pfa"));
  ASSERT_NE(decoder, nullptr);
  // Outlines come out in units of 1000 per em: a stored 1400 times 0.0005 times 1000 gives 700.
  // The boxes therefore equal those of the Type1Forms fonts.
  EXPECT_BOX(decoder->Outline("A"), 50, 0, 550, 700);
  EXPECT_BOX(decoder->Outline("Aacute"), 50, 0, 550, 870);
}

TEST(Type1Decoder, BareCff) {
  // FontMatrix [0.0005 0 0 0.0005 0 0] (2000 units per em) and a custom
  // encoding; Aacute is an endchar seac of A and acute at (0, 400).
  auto decoder = TPDFType1Decoder::LoadCFF(ReadFont("cff_2000.cff"));
  ASSERT_NE(decoder, nullptr);
  EXPECT_FALSE(decoder->IsCIDFont());
  EXPECT_BOX(decoder->Outline("A"), 100, 0, 600, 700);
  const TGlyphOutline* seac = decoder->Outline("Aacute");
  // The accent offset is scaled like the points: 400 font units become 200. A top of 1050 thus
  // puts the accent's own top at 850.
  EXPECT_BOX(seac, 100, 0, 600, 1050);
  EXPECT_EQ(CountVerbs(*seac, TGlyphOutline::vMove), 2u);
  const TGlyphOutline* b = decoder->Outline("B");
  EXPECT_BOX(b, 0, 0, 500, 500);
  EXPECT_EQ(CountVerbs(*b, TGlyphOutline::vCubic), 1u);
  // Glyph 1 is A, so the selector and the name must reach the same drawing.
  EXPECT_BOX(decoder->Outline("GID:1"), 100, 0, 600, 700);
  EXPECT_EQ(decoder->Outline("CID:1"), nullptr);
  TEncodingNames encoding;
  ASSERT_TRUE(decoder->GetEncoding(encoding));
  EXPECT_EQ(encoding[1], "A");
  EXPECT_EQ(encoding[2], "B");
  EXPECT_EQ(encoding[3], "Aacute");
  // A custom CFF encoding is not filled up from the standard names, unlike the Type 1 array in
  // BuiltInEncoding, where code 67 reads as C.
  EXPECT_EQ(encoding[65], ".notdef");
}

TEST(Type1Decoder, OpenTypeCffIsReadFromItsCffTable) {
  auto decoder = TPDFType1Decoder::LoadCFF(ReadFont("cff_2000.otf"));
  ASSERT_NE(decoder, nullptr);
  EXPECT_BOX(decoder->Outline("A"), 100, 0, 600, 700);
  EXPECT_BOX(decoder->Outline("Aacute"), 100, 0, 600, 1050);
  TEncodingNames encoding;
  ASSERT_TRUE(decoder->GetEncoding(encoding));  // StandardEncoding
  EXPECT_EQ(encoding[65], "A");
  EXPECT_EQ(encoding[194], "acute");
  EXPECT_EQ(encoding[67], "C");
}

class CidForms : public ::testing::TestWithParam<const char*> {};

TEST_P(CidForms, SelectorsNameCids) {
  // CID 100 is glyph 1, CID 300 glyph 2; the font dictionary's FontMatrix
  // is 0.0005 under an identity Top DICT matrix.
  auto decoder = TPDFType1Decoder::LoadCFF(ReadFont(GetParam()));
  ASSERT_NE(decoder, nullptr);
  EXPECT_TRUE(decoder->IsCIDFont());
  EXPECT_BOX(decoder->Outline("CID:100"), 100, 0, 500, 700);
  // In a CID-keyed font the number after GID: is also taken as a CID. GID:300 draws glyph 2, while
  // GID:2 below finds nothing because no glyph has CID 2.
  EXPECT_BOX(decoder->Outline("GID:300"), 0, 100, 300, 200);
  EXPECT_BOX(decoder->Outline("CID:0"), 0, 0, 400, 600);
  EXPECT_EQ(decoder->Outline("CID:1"), nullptr);
  EXPECT_EQ(decoder->Outline("GID:2"), nullptr);
  EXPECT_EQ(decoder->Outline("CID:301"), nullptr);
  // The number is far above the 16-bit CID range and must end in null, not in a lookup outside the
  // font's tables.
  EXPECT_EQ(decoder->Outline("CID:4000000"), nullptr);
  EXPECT_EQ(decoder->Outline("A"), nullptr);
  TEncodingNames encoding;
  // A CID-keyed font has no glyph names, so there is no built-in encoding to report and name
  // lookups such as "A" fail as well.
  EXPECT_FALSE(decoder->GetEncoding(encoding));
}

INSTANTIATE_TEST_SUITE_P(Cid, CidForms, ::testing::Values("cid.cff", "cid.otf"), [](const auto& info) {
  return std::string(info.param) == "cid.cff" ? std::string("Bare") : std::string("OpenType");
});

// Each loader must answer null for a missing buffer, an empty one and a program of another format.
// LoadType1 does not pass CFF data on to LoadCFF, nor the other way round, so the caller has to
// pick the right loader.
TEST(Type1Decoder, RefusedPrograms) {
  EXPECT_EQ(TPDFType1Decoder::LoadType1(nullptr), nullptr);
  EXPECT_EQ(TPDFType1Decoder::LoadCFF(nullptr), nullptr);
  EXPECT_EQ(TPDFType1Decoder::LoadType1(testing::Bytes({})), nullptr);
  EXPECT_EQ(TPDFType1Decoder::LoadType1(ReadFont("cff_2000.cff")), nullptr);
  EXPECT_EQ(TPDFType1Decoder::LoadType1(ReadFont("composite.ttf")), nullptr);
  EXPECT_EQ(TPDFType1Decoder::LoadCFF(ReadFont("type1.pfb")), nullptr);
  EXPECT_EQ(TPDFType1Decoder::LoadCFF(ReadFont("composite.ttf")), nullptr);
  EXPECT_EQ(TPDFType1Decoder::LoadCFF(testing::Bytes({1, 0, 4, 1})), nullptr);
}

}  // namespace
}  // namespace quarvel::pdf::fonts
