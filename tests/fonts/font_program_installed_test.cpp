// The glyph sources over real fonts of Debian's font packages (fonts-dejavu-core,
// fonts-urw-base35; scripts/install-deps.sh installs them): boxes and
// advances as fontTools reads them from the same files.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "pdf/fonts/font_program.h"
#include "tests/fonts/font_program_test_util.h"

namespace quarvel::pdf::fonts {
namespace {

using testing::Bytes;
using testing::CountVerbs;

// Compares outlines and advances of fonts installed on the system with fixed numbers. A missing or
// empty file becomes null here, and READ_OR_SKIP turns that null into a skipped test instead of a
// failure. The NimbusSans test reads the same letters through the Type 1 decoder, the CFF decoder
// and the sfnt loader, and expects the same boxes from each.
TFontBytes ReadInstalled(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return bytes.empty() ? nullptr : Bytes(std::move(bytes));
}

// Declares var in the caller's scope and returns from the calling function on a skip, so it
// belongs directly in a test body, not under an unbraced if.
#define READ_OR_SKIP(var, path)                           \
  TFontBytes var = ReadInstalled(path);                   \
  if (!var) GTEST_SKIP() << path << " is not installed"

// Turns font units into thousandths of an em: 1384 units become 675.78.
constexpr double kEm2048 = 1000.0 / 2048.0;

TEST(InstalledFonts, DejaVuSans) {
  READ_OR_SKIP(data, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  auto source = TPDFTrueTypeRasterizer2::Load(data);
  ASSERT_GT(source->GlyphCount(), 3000);
  EXPECT_BOX(source->Outline("U+0041"), 16 * kEm2048, 0, 1384 * kEm2048, 1493 * kEm2048);
  EXPECT_BOX(source->Outline("Aacute"), 16 * kEm2048, 0, 1384 * kEm2048, 1899 * kEm2048);  // composite
  EXPECT_BOX(source->Outline("Euro"), 0, -29 * kEm2048, 1167 * kEm2048, 1520 * kEm2048);
  // 1401 * 1000 / 2048 is 684.08, cut to an integer.
  EXPECT_EQ(source->GetWidth(36), 684);  // A: 1401 of 2048
  EXPECT_FALSE(source->HasCFFTable());
}

TEST(InstalledFonts, NimbusSansAsType1OpenTypeAndSfnt) {
  READ_OR_SKIP(type1, "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1");
  READ_OR_SKIP(otf, "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf");
  auto decoder = TPDFType1Decoder::LoadType1(type1);
  ASSERT_NE(decoder, nullptr);
  EXPECT_BOX(decoder->Outline("A"), 17, 0, 653, 729);
  EXPECT_BOX(decoder->Outline("Aacute"), 17, 0, 653, 939);
  TEncodingNames encoding;
  ASSERT_TRUE(decoder->GetEncoding(encoding));
  EXPECT_EQ(encoding[65], "A");

  // LoadCFF takes the whole OpenType file here, not just its CFF table.
  auto cff = TPDFType1Decoder::LoadCFF(otf);
  ASSERT_NE(cff, nullptr);
  EXPECT_BOX(cff->Outline("A"), 17, 0, 653, 729);
  EXPECT_BOX(cff->Outline("Aacute"), 17, 0, 653, 939);
  EXPECT_GT(CountVerbs(*cff->Outline("O"), TGlyphOutline::vCubic), 0u);

  auto sfnt = TPDFTrueTypeRasterizer2::Load(otf);
  EXPECT_TRUE(sfnt->HasCFFTable());
  // No kEm2048 factor: the expected numbers are already thousandths of an em, as for the decoders
  // above.
  EXPECT_BOX(sfnt->Outline("U+0041"), 17, 0, 653, 729);
}

TEST(InstalledFonts, DingbatsNamesFindGlyphs) {
  READ_OR_SKIP(data, "/usr/share/fonts/opentype/urw-base35/D050000L.otf");
  auto source = TPDFTrueTypeRasterizer2::Load(data);
  const TGlyphOutline* a12 = source->Outline("a12");
  ASSERT_NE(a12, nullptr);
  // Only a non-empty outline is required, whichever lookup step finds the name.
  EXPECT_FALSE(a12->Empty());
}

}  // namespace
}  // namespace quarvel::pdf::fonts
