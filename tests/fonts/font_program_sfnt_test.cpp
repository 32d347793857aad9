// TPDFTrueTypeRasterizer2: the selector lookup order over sfnt
// data, outlines in thousandths of an em, and the widths rules.
#include <gtest/gtest.h>

#include <cmath>

#include "pdf/fonts/font_program.h"
#include "tests/fonts/font_program_test_util.h"

namespace quarvel::pdf::fonts {
namespace {

using testing::BoxOf;
using testing::CountVerbs;
using testing::ExpectWellFormed;
using testing::ReadFont;

constexpr double kEm2048 = 1000.0 / 2048.0;

TEST(SfntSource, SymbolicThirtyCmapFindsTheCodeByItsLowByte) {
  // The only cmap is (3,0) with codes 0xF020-0xF0FF; 0xF041 is "target".
  auto source = TPDFTrueTypeRasterizer2::Load(ReadFont("symbolic_30.ttf"));
  ASSERT_TRUE(source->HasGlyphs());
  source->SetFlags(4);
  EXPECT_TRUE(source->Symbolic());
  EXPECT_BOX(source->Outline("CID:65"), 100, 0, 500, 700);
  EXPECT_BOX(source->Outline("CID:66"), 0, 0, 100, 100);
  EXPECT_EQ(source->Outline("CID:20"), nullptr);  // no code with low byte 0x14
  EXPECT_EQ(source->Outline("CID:65000"), nullptr);
  EXPECT_EQ(source->Kind(), TGlyphSourceKind::gsTrueType);
}

TEST(SfntSource, NonSymbolicFontFindsCidSelectorsTheSameWay) {
  auto source = TPDFTrueTypeRasterizer2::Load(ReadFont("symbolic_30.ttf"));
  source->SetFlags(32);
  EXPECT_FALSE(source->Symbolic());
  EXPECT_BOX(source->Outline("CID:65"), 100, 0, 500, 700);
}

TEST(SfntSource, MacRomanCmapFindsLatinNamesAtTheirMacCode) {
  // Only a (1,0) format 0 cmap and no post names: "Aacute" is code 231.
  auto source = TPDFTrueTypeRasterizer2::Load(ReadFont("mac_10.ttf"));
  ASSERT_TRUE(source->HasGlyphs());
  EXPECT_EQ(source->GlyphCount(), 3);
  EXPECT_BOX(source->Outline("Aacute"), 204 * kEm2048, 0, 1229 * kEm2048, 1000);
  EXPECT_BOX(source->Outline("A"), 0, 0, 500, 1434 * kEm2048);
  EXPECT_EQ(source->Outline("Euro"), nullptr);  // not in MacRoman
  EXPECT_EQ(source->Outline("Zzz"), nullptr);
  EXPECT_BOX(source->Outline("CID:231"), 204 * kEm2048, 0, 1229 * kEm2048, 1000);
}

TEST(SfntSource, CompositeGlyphWithOneScaleIsScaledOnBothAxes) {
  // "scaled" is the 1024-unit square at scale 0.5, moved by (100, 200).
  auto source = TPDFTrueTypeRasterizer2::Load(ReadFont("composite.ttf"));
  const TGlyphOutline* scaled = source->Outline("B");  // U+0042 through (3,1)
  EXPECT_BOX(scaled, 100 * kEm2048, 200 * kEm2048, 612 * kEm2048, 712 * kEm2048);
  ExpectWellFormed(*scaled);
  EXPECT_EQ(CountVerbs(*scaled, TGlyphOutline::vMove), 1u);
  EXPECT_EQ(CountVerbs(*scaled, TGlyphOutline::vClose), 1u);
  const TGlyphOutline* byIndex = source->Outline("GID:2");  // the same glyph, cached apart
  ASSERT_NE(byIndex, nullptr);
  EXPECT_NE(byIndex, scaled);
  EXPECT_EQ(byIndex->Coords, scaled->Coords);
}

TEST(SfntSource, OutlinesAreInThousandthsOfAnEm) {
  // 2048 units per em: the square of 1024 units is half an em.
  auto source = TPDFTrueTypeRasterizer2::Load(ReadFont("composite.ttf"));
  EXPECT_BOX(source->Outline("U+0041"), 0, 0, 500, 500);
  EXPECT_EQ(source->GetWidth(2), 1000);  // the advance of a 2048-unit glyph
  const TGlyphOutline* quad = source->Outline("PS:quad");
  EXPECT_BOX(quad, 0, 0, 1000, 1000);
  ExpectWellFormed(*quad);
  EXPECT_GE(CountVerbs(*quad, TGlyphOutline::vQuad), 4u);
  EXPECT_EQ(CountVerbs(*quad, TGlyphOutline::vCubic), 0u);
  // Consecutive off-curve points meet at their midpoint: (0, 512 units).
  bool midpoint = false;
  for (size_t i = 0; i + 1 < quad->Coords.size(); i += 2)
    midpoint |= quad->Coords[i] == 0 && std::abs(quad->Coords[i + 1] - 250) < 0.05;
  EXPECT_TRUE(midpoint);
}

TEST(SfntSource, SelectorKinds) {
  auto source = TPDFTrueTypeRasterizer2::Load(ReadFont("composite.ttf"));
  EXPECT_BOX(source->Outline("GID:3"), 0, 0, 1000, 1000);
  EXPECT_BOX(source->Outline("uni0042"), 100 * kEm2048, 200 * kEm2048, 612 * kEm2048, 712 * kEm2048);
  EXPECT_BOX(source->Outline("a12"), 0, 0, 1000, 250);  // ZapfDingbats a12 = U+261E
  EXPECT_BOX(source->Outline("PS:dingbat"), 0, 0, 1000, 250);
  EXPECT_BOX(source->Outline("dingbat"), 0, 0, 1000, 250);  // post name
  EXPECT_EQ(source->Outline("GID:5"), nullptr);
  EXPECT_EQ(source->Outline("GID:x"), nullptr);
  EXPECT_EQ(source->Outline("PS:nothing"), nullptr);
  EXPECT_EQ(source->Outline("nothing"), nullptr);
  EXPECT_EQ(source->Outline(""), nullptr);
  EXPECT_EQ(source->Outline("U+0044"), nullptr);
}

TEST(SfntSource, GlyphZeroIsFoundOnlyByGidZero) {
  auto source = TPDFTrueTypeRasterizer2::Load(ReadFont("composite.ttf"));
  EXPECT_BOX(source->Outline("GID:0"), 0, 0, 500, 500);
  EXPECT_EQ(source->Outline(".notdef"), nullptr);
  EXPECT_EQ(source->Outline("PS:.notdef"), nullptr);
  EXPECT_EQ(source->Outline("U+0001"), nullptr);
  EXPECT_EQ(source->Outline("CID:1"), nullptr);
}

TEST(SfntSource, OutlinesAreCachedPerSelector) {
  auto source = TPDFTrueTypeRasterizer2::Load(ReadFont("composite.ttf"));
  const TGlyphOutline* first = source->Outline("U+0041");
  ASSERT_NE(first, nullptr);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(source->Outline("U+0041"), first);
  EXPECT_EQ(source->Outline("nothing"), nullptr);
  EXPECT_EQ(source->Outline("nothing"), nullptr);
}

TEST(SfntSource, UnicodeWithoutUnicodeCmapGoesThroughPostNames) {
  // No cmap at all: Latin, then Symbol names of the value, by post name.
  auto source = TPDFTrueTypeRasterizer2::Load(ReadFont("post_only.ttf"));
  ASSERT_TRUE(source->HasGlyphs());
  EXPECT_BOX(source->Outline("U+00C1"), 20, 0, 120, 100);   // Aacute
  EXPECT_BOX(source->Outline("U+03B1"), 30, 0, 130, 100);   // alpha, a Symbol name
  EXPECT_BOX(source->Outline("uni20AC"), 40, 0, 140, 100);  // Euro
  EXPECT_BOX(source->Outline("a12"), 50, 0, 150, 100);      // the post name itself
  EXPECT_BOX(source->Outline("PS:A"), 10, 0, 110, 100);
  EXPECT_EQ(source->Outline("U+0042"), nullptr);
}

TEST(SfntSource, GidIsUnicode) {
  auto source = TPDFTrueTypeRasterizer2::Load(ReadFont("composite.ttf"));
  source->SetGIDIsUnicode(true);
  EXPECT_BOX(source->Outline("GID:65"), 0, 0, 500, 500);
  EXPECT_EQ(source->Outline("GID:1"), nullptr);
}

TEST(SfntSource, OpenTypeWithCffOutlines) {
  auto source = TPDFTrueTypeRasterizer2::Load(ReadFont("cff_2000.otf"));
  ASSERT_TRUE(source->HasGlyphs());
  EXPECT_TRUE(source->HasCFFTable());
  // FontMatrix 0.0005: 2000 units per em.
  EXPECT_BOX(source->Outline("U+0041"), 100, 0, 600, 700);
  const TGlyphOutline* seac = source->Outline("Aacute");  // U+00C1, a seac glyph
  EXPECT_BOX(seac, 100, 0, 600, 1050);
  EXPECT_EQ(CountVerbs(*seac, TGlyphOutline::vMove), 2u);
  EXPECT_GT(CountVerbs(*source->Outline("B"), TGlyphOutline::vCubic), 0u);
  EXPECT_EQ(source->GetWidth(1), 600);
  EXPECT_FALSE(TPDFTrueTypeRasterizer2::Load(ReadFont("composite.ttf"))->HasCFFTable());
}

TEST(SfntSource, CollectionMembers) {
  TFontBytes data = ReadFont("collection.ttc");
  auto second = TPDFTrueTypeRasterizer2::Load(data, 1);
  EXPECT_EQ(second->GlyphCount(), 3);
  EXPECT_BOX(second->Outline("Aacute"), 204 * kEm2048, 0, 1229 * kEm2048, 1000);
  EXPECT_EQ(second->Data(), data);
  EXPECT_EQ(TPDFTrueTypeRasterizer2::Load(data, 0)->GlyphCount(), 5);
  EXPECT_EQ(TPDFTrueTypeRasterizer2::Load(data, 7)->GlyphCount(), 5);  // out of range: member 0
  EXPECT_EQ(TPDFTrueTypeRasterizer2::Load(data, -1)->GlyphCount(), 5);
}

TEST(SfntSource, GetWidthRules) {
  // Advances 1024, 1229, 2048, 1500, 2048 units of 2048 per em.
  auto source = TPDFTrueTypeRasterizer2::Load(ReadFont("composite.ttf"));
  EXPECT_EQ(source->GetWidth(0), 500);
  EXPECT_EQ(source->GetWidth(1), 600);  // 600.09 cut to an integer
  EXPECT_EQ(source->GetWidth(3), 732);
  EXPECT_EQ(source->GetWidth(99), 1000);  // past the glyphs: the last advance
  EXPECT_EQ(source->GetWidth(-1), 750);
  auto none = TPDFTrueTypeRasterizer2::Load(nullptr);
  EXPECT_EQ(none->GetWidth(0), 750);
  EXPECT_EQ(none->GlyphCount(), 0);
}

TEST(SfntSource, GetWidthsByPostNameThenMacintoshOrder) {
  auto source = TPDFTrueTypeRasterizer2::Load(ReadFont("composite.ttf"));
  TEncodingNames encoding;
  encoding[65] = "square";
  encoding[66] = "quad";
  encoding[5] = ".notdef";     // a post name too: glyph 0
  encoding[28] = "nothere";    // not a post name, code not above 28: unchanged
  encoding[29] = "nothere";    // glyph 29 - 29 = 0
  encoding[31] = "nothere";    // glyph 2
  encoding[40] = "nothere";    // glyph 11, past the glyphs: the last advance
  std::array<double, 256> widths;
  widths.fill(-1);
  source->GetWidths(encoding, widths);
  EXPECT_EQ(widths[65], 600);
  EXPECT_EQ(widths[66], 732);
  EXPECT_EQ(widths[5], 500);
  EXPECT_EQ(widths[28], -1);
  EXPECT_EQ(widths[0], -1);  // an empty name below 29
  EXPECT_EQ(widths[29], 500);
  EXPECT_EQ(widths[30], 600);  // empty name: glyph 1
  EXPECT_EQ(widths[31], 1000);
  EXPECT_EQ(widths[40], 1000);
}

TEST(SfntSource, GetWidthsWithoutPostNamesUseTheMacintoshOrder) {
  // Advances 1024, 1229, 1229 of 2048.
  auto source = TPDFTrueTypeRasterizer2::Load(ReadFont("mac_10.ttf"));
  TEncodingNames encoding;
  encoding[65] = "A";
  std::array<double, 256> widths;
  widths.fill(-1);
  source->GetWidths(encoding, widths);
  EXPECT_EQ(widths[10], -1);
  EXPECT_EQ(widths[29], 500);
  EXPECT_EQ(widths[30], 600);
  EXPECT_EQ(widths[65], 600);  // no post names: glyph 36 -> the last advance
}

TEST(SfntSource, DataFreeTypeRefusesGivesNoGlyphs) {
  TFontBytes text = testing::Bytes({'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'});
  for (TFontBytes data : {TFontBytes(), testing::Bytes({}), text, ReadFont("type1.pfb"), ReadFont("cff_2000.cff")}) {
    auto source = TPDFTrueTypeRasterizer2::Load(data);
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(source->HasGlyphs());
    EXPECT_FALSE(source->HasCFFTable());
    EXPECT_EQ(source->Outline("GID:0"), nullptr);
    EXPECT_EQ(source->Outline("A"), nullptr);
    EXPECT_EQ(source->Data(), data);
  }
}

}  // namespace
}  // namespace quarvel::pdf::fonts
