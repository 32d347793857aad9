/*
 * Checks the LZW decoder with hand-packed code sequences and with streams from the test encoder.
 * The short sequences pin down single rules of the code table, while the long ones drive it
 * through width changes, a full table and clear codes. Damaged, capped and predictor-filtered
 * streams follow.
 */
#include <gtest/gtest.h>

#include "pdf/syntax/filters.h"
#include "tests/syntax_filters/filter_test_util.h"

namespace quarvel::filters {
namespace {

using test::Bytes;
using test::LzwEncode;
using test::SampleData;

// Packs every code at 9 bits, which matches the decoder only while its table is too small to widen
// the codes.
std::string Codes9(std::initializer_list<int> codes) {
  test::TBitWriter bits;
  for (int c : codes)
    bits.Put(c, 9);
  return bits.Finish();
}

TPDFLZWParms Early(bool on) {
  TPDFLZWParms p;
  p.EarlyChange = on ? 1 : 0;
  return p;
}

TEST(LZW, DecodesNineBitCodes) {
  // In the first case 45 gives one byte. The first 258 is not in the table yet, so it means the
  // previous string plus its own first byte, 45 45; the second repeats that. Code 259, added
  // meanwhile, is three 45s.
  struct TCase {
    const char* Name;
    std::string Input;
    std::string Expected;
  } cases[] = {
      {"repeats and a new string", Codes9({256, 45, 258, 258, 65, 259, 66, 257}),
       Bytes({45, 45, 45, 45, 45, 65, 45, 45, 45, 66})},
      {"no leading clear code", Codes9({65, 66, 258, 257}), "ABAB"},
      {"clear code restarts the table", Codes9({65, 66, 256, 67, 258, 257}), "ABCCC"},
      {"missing end code: padding bits give no extra byte", Codes9({65, 66}), "AB"},
      {"a code beyond the table stops", Codes9({65, 66, 300, 67, 257}), "AB"},
      {"undefined code right after a clear", Codes9({256, 258, 65, 257}), ""},
      {"nothing after the end code", Codes9({65, 257, 66, 67}), "A"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(DecodeLZW(c.Input), c.Expected) << c.Name;
}

// Long inputs reach 12-bit codes, a full table and clear codes.
TEST(LZW, RoundTripsThroughEveryCodeWidth) {
  const std::string data = SampleData(300000, 3) + std::string(100000, 'x');
  for (bool early : {true, false}) {
    EXPECT_TRUE(test::SameBytes(DecodeLZW(LzwEncode(data, early), Early(early)), data)) << early;
    // Without clear codes the table stays full and the codes stay 12 bits wide to the end.
    EXPECT_TRUE(test::SameBytes(DecodeLZW(LzwEncode(data, early, true, false), Early(early)), data))
        << early << " without clear codes";
  }
  // The wrong setting goes astray where the codes widen.
  std::string wrong = DecodeLZW(LzwEncode(data, true), Early(false));
  // The first widening comes at 511 table entries with early change and at 512 without, so the
  // readers part there. A plain bool check keeps a failure from printing both long strings.
  EXPECT_FALSE(wrong == data);
}

TEST(LZW, DamageGivesTheDecodedPrefix) {
  const std::string data = SampleData(50000, 9);
  const std::string lzw = LzwEncode(data, true);
  std::string out = DecodeLZW(lzw.substr(0, lzw.size() / 2));
  EXPECT_GT(out.size(), data.size() / 3);
  EXPECT_TRUE(test::SameBytes(out, data.substr(0, out.size())));
  EXPECT_TRUE(test::SameBytes(DecodeLZW(LzwEncode(data, true, false)), data));
  EXPECT_EQ(DecodeLZW(""), "");
}

TEST(LZW, StopsAtTheCap) {
  // The codes stand for 1, 2, 3 and more letters in turn. The first 44 give 990 bytes, so a cap of
  // 1000 cuts inside the 45th.
  const std::string lzw = LzwEncode(std::string(1 << 20, 'a'), true);
  for (size_t cap : {size_t(1), size_t(1000), size_t(1) << 19})
    EXPECT_TRUE(test::SameBytes(DecodeLZW(lzw, {}, cap), std::string(cap, 'a'))) << cap;
}

TEST(LZW, UndoesPredictorsLikeFlate) {
  const std::string raw = SampleData(3 * 9 * 12, 5);  // 12 rows of 9 RGB pixels
  TPDFLZWParms png;
  png.Predictor = 15;
  png.Colors = 3;
  png.Columns = 9;
  std::string filtered = test::PngEncode(raw, 27, 3, {0, 1, 2, 3, 4});
  EXPECT_EQ(DecodeLZW(LzwEncode(filtered, true), png), raw);
  EXPECT_EQ(UndoPredictor(test::ZlibCompress(filtered), png), raw);

  TPDFLZWParms tiff = png;
  tiff.Predictor = 2;
  tiff.BitsPerComponent = 4;
  tiff.Columns = 2;
  // Two RGB pixels of 4-bit components fill 3 bytes. The second pixel adds the first, 1 + 1 = 2
  // per component, giving the digits 1 1 1 2 2 2.
  EXPECT_EQ(DecodeLZW(LzwEncode(Bytes({0x11, 0x11, 0x11}), true), tiff), Bytes({0x11, 0x12, 0x22}));
}

}  // namespace
}  // namespace quarvel::filters
