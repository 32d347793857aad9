/*
 * Undoes PNG and TIFF row prediction in place and compares the result with known bytes. A table of
 * small hand-worked rows fixes the arithmetic for each row type and component width, and a second
 * table holds parameters that must leave the data untouched. The last test filters generated
 * images with the test encoder and expects the raw rows back, so encoder and decoder must agree on
 * row length and pixel distance.
 */
#include <gtest/gtest.h>

#include "pdf/syntax/filters.h"
#include "tests/syntax_filters/filter_test_util.h"

namespace quarvel::filters {
namespace {

using test::Bytes;

TPDFFilterParms Parms(int predictor, int colors, int bits, int columns) {
  TPDFFilterParms p;
  p.Predictor = predictor;
  p.Colors = colors;
  p.BitsPerComponent = bits;
  p.Columns = columns;
  return p;
}

struct TPredictorCase {
  const char* Name;
  TPDFFilterParms Parms;
  std::string Input;
  std::string Expected;
};

// For PNG, the type byte at the start of each row picks the filter, whichever predictor from 10 to
// 15 is set; an unknown type is taken as None. TIFF rows have no such byte, so their length does
// not change.
TEST(Predictor, UndoesRows) {
  // In the Average case the second row is 2 + (0 + 10) / 2 = 7, then 4 + (7 + 25) / 2 = 20. In the
  // 2-bit TIFF case 0x6D holds 1, 2, 3, 1; the second pixel becomes 3 + 1 = 0 modulo 4 and 1 + 2 =
  // 3, which packs to 0x63.
  const TPredictorCase cases[] = {
      {"PNG None", Parms(10, 1, 8, 3), Bytes({0, 1, 2, 3, 0, 4, 5, 6}), Bytes({1, 2, 3, 4, 5, 6})},
      {"PNG Sub, 3 colours", Parms(11, 3, 8, 2), Bytes({1, 10, 20, 30, 1, 2, 3}),
       Bytes({10, 20, 30, 11, 22, 33})},
      {"PNG Up, first row as it stands", Parms(12, 3, 8, 2),
       Bytes({2, 1, 2, 3, 4, 5, 6, 2, 1, 1, 1, 1, 1, 255}), Bytes({1, 2, 3, 4, 5, 6, 2, 3, 4, 5, 6, 5})},
      {"PNG Average", Parms(13, 1, 8, 2), Bytes({3, 10, 20, 3, 2, 4}), Bytes({10, 25, 7, 20})},
      {"PNG Average without byte overflow", Parms(13, 1, 8, 2), Bytes({0, 255, 255, 3, 0, 1}),
       Bytes({255, 255, 127, 192})},
      {"PNG Paeth", Parms(14, 1, 8, 3), Bytes({0, 10, 20, 15, 4, 5, 5, 2}), Bytes({10, 20, 15, 15, 25, 22})},
      {"PNG type per row", Parms(15, 1, 8, 2), Bytes({1, 5, 1, 2, 1, 1, 0, 9, 9}), Bytes({5, 6, 6, 7, 9, 9})},
      {"PNG unknown type byte", Parms(10, 1, 8, 2), Bytes({7, 5, 6, 1, 1, 1}), Bytes({5, 6, 1, 2})},
      {"PNG 4-bit RGB has 2-byte pixels", Parms(11, 3, 4, 2), Bytes({1, 0x10, 0x20, 0x30}),
       Bytes({0x10, 0x20, 0x40})},
      {"PNG 16-bit grey has 2-byte pixels", Parms(11, 1, 16, 2), Bytes({1, 1, 2, 3, 4}), Bytes({1, 2, 4, 6})},
      {"PNG short last row decoded as far as it goes", Parms(12, 1, 8, 3), Bytes({0, 1, 2, 3, 2, 1}),
       Bytes({1, 2, 3, 2})},
      {"PNG type byte alone adds nothing", Parms(12, 1, 8, 3), Bytes({0, 1, 2, 3, 2}), Bytes({1, 2, 3})},
      {"TIFF 8-bit restarts each row", Parms(2, 1, 8, 4), Bytes({1, 1, 1, 1, 5, 1, 1, 1}),
       Bytes({1, 2, 3, 4, 5, 6, 7, 8})},
      {"TIFF 8-bit RGB", Parms(2, 3, 8, 2), Bytes({1, 2, 3, 1, 1, 255}), Bytes({1, 2, 3, 2, 3, 2})},
      {"TIFF 4-bit", Parms(2, 1, 4, 4), Bytes({0x11, 0x11}), Bytes({0x12, 0x34})},
      {"TIFF 1-bit", Parms(2, 1, 1, 8), Bytes({0x80, 0xC0}), Bytes({0xFF, 0x80})},
      {"TIFF 2-bit, 2 colours", Parms(2, 2, 2, 2), Bytes({0x6D}), Bytes({0x63})},
      {"TIFF 1-bit row ends mid-byte", Parms(2, 1, 1, 4), Bytes({0x80, 0x80}), Bytes({0xF0, 0xF0})},
      {"TIFF 16-bit carries", Parms(2, 1, 16, 2), Bytes({0x01, 0xFF, 0x00, 0x02}),
       Bytes({0x01, 0xFF, 0x02, 0x01})},
      {"TIFF 12-bit passes through", Parms(2, 1, 12, 2), Bytes({1, 2, 3}), Bytes({1, 2, 3})},
  };
  for (const TPredictorCase& c : cases) {
    std::string data = c.Input;
    // Works on a copy because the call rewrites its argument and, for PNG, shortens it by one type
    // byte per row.
    UndoPredictorInPlace(data, c.Parms);
    EXPECT_EQ(data, c.Expected) << c.Name;
  }
}

TEST(Predictor, UnusableParametersLeaveTheDataAlone) {
  const int kMax = 0x7FFFFFFF;
  // Besides unknown predictors and counts of zero or less, these hold row sizes that overflow:
  // 65536 colours of 65536 bits make 2^32, which wraps to 0 in 32 bits, and three times kMax does
  // not fit 64 bits either.
  const TPDFFilterParms cases[] = {
      Parms(1, 1, 8, 4),          Parms(5, 1, 8, 4),          Parms(-3, 1, 8, 4),
      Parms(12, 1, 8, 0),         Parms(12, -1, 8, 4),        Parms(12, 1, 0, 4),
      Parms(12, 1, 8, 1 << 30),   Parms(2, 1, 8, 1 << 30),    Parms(12, kMax, kMax, kMax),
      Parms(12, 1 << 16, 1 << 16, 1),
  };
  // Starts with a valid PNG type byte, so PNG decoding applied by mistake would drop it and show
  // up.
  const std::string input = Bytes({2, 1, 2, 3, 2, 1, 1, 1});
  for (const TPDFFilterParms& p : cases) {
    std::string data = input;
    UndoPredictorInPlace(data, p);
    EXPECT_EQ(data, input) << p.Predictor << " " << p.Colors << " " << p.BitsPerComponent << " "
                           << p.Columns;
  }
  // The widest row allowed is used, and a short input stays short.
  std::string data = Bytes({1, 1, 1, 1, 1});
  // One 8-bit colour makes the row exactly the limit in bytes. Only 4 data bytes follow the type
  // byte, and Sub sums them to 1, 2, 3, 4 without padding the row.
  UndoPredictorInPlace(data, Parms(11, 1, 8, int(limits::kMaxPredictorRowBytes)));
  EXPECT_EQ(data, Bytes({1, 2, 3, 4}));
}

// Random images filtered with every PNG type at several pixel layouts.
TEST(Predictor, PngRoundTrip) {
  struct TLayout {
    int Colors, Bits;
  } layouts[] = {{1, 8}, {3, 8}, {4, 8}, {3, 16}, {3, 4}, {1, 1}, {2, 2}};
  for (const TLayout& l : layouts) {
    const int columns = 7, rows = 10;
    // Rows round up to whole bytes: 7 pixels of 3 colours at 4 bits are 84 bits, so 11 bytes.
    size_t rowBytes = (size_t(l.Colors) * l.Bits * columns + 7) / 8;
    // The left neighbour is a whole number of bytes away: 12-bit pixels use 2, and pixels below a
    // byte use 1.
    size_t bpp = std::max<size_t>(1, (size_t(l.Colors) * l.Bits + 7) / 8);
    std::string raw = test::SampleData(rowBytes * rows, uint32_t(l.Colors * 100 + l.Bits));
    // The single-type lists also put each filter on the first row, where the row above counts as
    // zeros. The mixed list changes type between rows and starts over at the seventh.
    for (const std::vector<int>& types :
         {std::vector<int>{1}, {2}, {3}, {4}, {0, 4, 3, 2, 1, 4}}) {
      std::string data = test::PngEncode(raw, rowBytes, bpp, types);
      UndoPredictorInPlace(data, Parms(15, l.Colors, l.Bits, columns));
      // Prints only the first type, so the mixed list shows up as type 0.
      EXPECT_EQ(data, raw) << l.Colors << "x" << l.Bits << " type " << types[0];
    }
  }
}

}  // namespace
}  // namespace quarvel::filters
