// The fax decoder against libtiff's encoder (fixtures made by
// scripts/make_ccitt_fixtures.py) and against hand-written bit strings for
// the codes and damage the fixtures do not show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/limits.h"
#include "codecs/ccitt_decoder.h"

namespace quarvel::codecs {
namespace {

// A file that cannot be opened gives an empty vector and no error here, so callers have to check
// for that themselves. The stream buffer iterators take every byte as it is; binary mode keeps
// line-end translation from changing the code bits.
std::vector<uint8_t> ReadFile(const std::string& name) {
  std::ifstream in(std::string(QUARVEL_TEST_DATA_DIR) + "/ccitt/" + name, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A P4 bitmap: 1 is black, rows padded to a byte, as the decoder returns.
struct TImage {
  // Width and Height stay 0 when the file is missing or is not P4.
  int Width = 0;
  int Height = 0;
  // Height rows of Stride(Width) bytes each, leftmost pixel in the top bit.
  std::vector<uint8_t> Bits;
};

// Reads the magic, two decimal numbers and then the raster. Header comments are not understood: a
// '#' where a number is due would read as 0.
TImage ReadPbm(const std::string& name) {
  const std::vector<uint8_t> file = ReadFile(name);
  TImage image;
  const std::string text(file.begin(), file.end());
  size_t pos = 0;
  // Skips leading white space, then reads digits, leaving pos on the first character after them.
  // Each call moves the shared pos on, so the width must be read before the height.
  auto number = [&] {
    // The cast matters because isspace and isdigit are undefined for negative char values, which
    // raster bytes of 0x80 and up can be.
    while (pos < text.size() && std::isspace(uint8_t(text[pos])))
      ++pos;
    int v = 0;
    while (pos < text.size() && std::isdigit(uint8_t(text[pos])))
      v = v * 10 + (text[pos++] - '0');
    return v;
  };
  // An empty file lands here as well, since comparing at position 0 of an empty string is allowed
  // and simply fails to match.
  if (text.compare(0, 2, "P4") != 0)
    return image;
  pos = 2;
  image.Width = number();
  image.Height = number();
  // Exactly one white-space byte separates the height from the raster. Skipping more would eat
  // pixels, because a raster byte may itself have the value of a space or newline.
  image.Bits.assign(file.begin() + long(pos) + 1, file.end());
  return image;
}

// Bytes per row, rounded up: 8 columns take 1 byte, 12 take 2. Widening before the addition keeps
// the + 7 from overflowing an int.
size_t Stride(int columns) { return (size_t(columns) + 7) / 8; }

// The first row where two bitmaps differ, or -1.
int FirstDifferentRow(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int columns, int rows) {
  const size_t stride = Stride(columns);
  for (int r = 0; r < rows; ++r)
    for (size_t i = 0; i < stride; ++i)
      if (a[r * stride + i] != b[r * stride + i])
        return r;
  return -1;
}

// Covers rows from up to but not including to; an empty range counts as white. Padding bits have
// to be 0 as well.
bool RowsAreWhite(const std::vector<uint8_t>& bits, int columns, int from, int to) {
  const size_t stride = Stride(columns);
  for (size_t i = from * stride; i < to * stride; ++i)
    if (bits[i] != 0)
      return false;
  return true;
}

// Bits written as '0' and '1' (other characters are ignored), padded with
// zeros to a byte.
std::vector<uint8_t> Bits(const std::string& text) {
  // Bits fill each byte from the top down, so "0111 10 1000" becomes 0x7A 0x00: eight bits in the
  // first byte, the last two in the second, followed by six padding zeros.
  std::vector<uint8_t> out;
  int n = 0;
  for (char c : text) {
    // Spaces and '|' in the streams are only there for the reader and do not advance n, so they
    // cause no alignment.
    if (c != '0' && c != '1')
      continue;
    if (n % 8 == 0)
      out.push_back(0);
    if (c == '1')
      out.back() |= uint8_t(0x80 >> (n % 8));
    ++n;
  }
  return out;
}

// Rows as text: '#' black, '.' white.
std::vector<std::string> Rows(const CCITTResult& r, int columns) {
  // Turns every row in r.Bits into text, including rows that were never decoded, so expectations
  // must list those too. An empty result gives no rows.
  std::vector<std::string> rows;
  const size_t stride = Stride(columns);
  for (size_t start = 0; start + stride <= r.Bits.size(); start += stride) {
    std::string row;
    // Pixel x sits in byte x / 8 at bit 7 - x % 8: x = 10 is bit 5 of the row's second byte.
    for (int x = 0; x < columns; ++x)
      row += (r.Bits[start + x / 8] >> (7 - x % 8)) & 1 ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// Sets only these three fields. EndOfLine and EndOfBlock keep the defaults of CCITTParams, which
// the hand-written streams therefore run with.
CCITTParams Params(int k, int columns, bool align = false) {
  CCITTParams p;
  p.K = k;
  p.Columns = columns;
  p.EncodedByteAlign = align;
  return p;
}

struct TFixture {
  // Name without ".bin"; several of these share one Image, since different codings must give the
  // same pixels.
  const char* File;
  const char* Image;
  // Negative for purely two-dimensional rows, 0 for one-dimensional, positive for a mix chosen row
  // by row with a tag bit.
  int K;
  bool Align;
  bool EndOfLine;
  bool EndCode;  // the data ends with an RTC or EOFB
};

// DamageKeepsTheRowsBeforeIt looks up four entries by File, so renaming or removing one of those
// means changing its list too.
const TFixture kFixtures[] = {
    // tiffcp -c g3, g3:2d, g3:fill, g3:2d:fill, g4
    {"text_g3_1d", "text", 0, false, true, false},
    {"text_g3_2d", "text", 4, false, true, false},
    {"text_g3_1d_fill", "text", 0, true, true, false},
    {"text_g3_2d_fill", "text", 4, true, true, false},
    {"text_g4", "text", -1, false, false, true},
    {"text_inv_g4", "text_inv", -1, false, false, true},
    {"wide_g3_1d", "wide", 0, false, true, false},
    {"wide_g3_1d_fill", "wide", 0, true, true, false},
    {"wide_g3_2d", "wide", 4, false, true, false},
    {"wide_g4", "wide", -1, false, false, true},
    // the script's encoder: end codes, rows without EOLs, aligned G4 rows
    {"text_g3_1d_rtc", "text", 0, false, true, true},
    {"text_g3_2d_rtc", "text", 4, false, true, true},
    {"text_g3_2d_fill_rtc", "text", 4, true, true, true},
    {"text_1d_plain", "text", 0, false, false, false},
    {"text_1d_plain_align", "text", 0, true, false, false},
    {"wide_1d_plain_align", "wide", 0, true, false, false},
    {"text_k2_plain", "text", 2, false, false, false},
    {"text_k2_plain_align", "text", 2, true, false, false},
    {"text_g4_align", "text", -1, true, false, true},
    {"text_g4_plain", "text", -1, false, false, false},
};

// Describes the stream as it was written, including whether an end code is to be expected.
CCITTParams FixtureParams(const TFixture& f, int columns) {
  CCITTParams p = Params(f.K, columns, f.Align);
  p.EndOfLine = f.EndOfLine;
  p.EndOfBlock = f.EndCode;
  return p;
}

TEST(CCITT, DecodesEncoderOutputPixelForPixel) {
  for (const TFixture& f : kFixtures) {
    SCOPED_TRACE(f.File);
    const TImage expected = ReadPbm(std::string(f.Image) + ".pbm");
    const std::vector<uint8_t> data = ReadFile(std::string(f.File) + ".bin");
    // Catches a missing or unreadable image; without it the comparisons below would cover zero
    // rows and pass.
    ASSERT_GT(expected.Height, 0);
    ASSERT_FALSE(data.empty());
    // When exactly the image's rows are asked for, the outcome must not depend on EndOfBlock, so
    // the value from FixtureParams is overridden with both settings.
    for (bool endOfBlock : {true, false}) {
      CCITTParams p = FixtureParams(f, expected.Width);
      p.EndOfBlock = endOfBlock;
      const CCITTResult r = DecodeCCITTFax(data, p, expected.Height);
      EXPECT_EQ(r.Error, "");
      EXPECT_EQ(r.RowsDecoded, expected.Height);
      // Has to be fatal, because FirstDifferentRow indexes both vectors without checking their
      // sizes.
      ASSERT_EQ(r.Bits.size(), expected.Bits.size());
      EXPECT_EQ(FirstDifferentRow(r.Bits, expected.Bits, expected.Width, expected.Height), -1);
    }
  }
}

// The row reader gives the same rows one at a time: each row overwrites
// whatever its buffer held, and once the rows are done (all asked for, an
// end code, or damage) no call writes anything.
TEST(CCITT, RowReaderGivesTheRowsInTurn) {
  for (const TFixture& f : kFixtures) {
    SCOPED_TRACE(f.File);
    const TImage expected = ReadPbm(std::string(f.Image) + ".pbm");
    std::vector<uint8_t> data = ReadFile(std::string(f.File) + ".bin");
    // The whole stream must come first: the second pass halves data in place.
    for (const bool cut : {false, true}) {
      if (cut) data.resize(data.size() / 2);
      // Five extra rows make the end code, not the row count, stop the reader. Streams without one
      // are asked for the exact height, and the cut pass stops on damage.
      const int rows = expected.Height + (f.EndCode ? 5 : 0);
      CCITTRowReader reader(data, FixtureParams(f, expected.Width), rows);
      ASSERT_EQ(reader.Stride(), Stride(expected.Width));
      std::vector<uint8_t> got;
      // A filler that is neither all white nor all black shows up any byte that Next fails to
      // write, as a difference from the image.
      std::vector<uint8_t> row(reader.Stride(), 0xA5);
      while (reader.Next(row.data())) {
        got.insert(got.end(), row.begin(), row.end());
        std::fill(row.begin(), row.end(), uint8_t(0xA5));
      }
      // The buffer was refilled after the last good row, so an intact pattern proves that the call
      // returning false wrote nothing.
      EXPECT_TRUE(std::all_of(row.begin(), row.end(), [](uint8_t b) { return b == 0xA5; }));
      EXPECT_FALSE(reader.Next(row.data()));
      EXPECT_EQ(int(got.size() / reader.Stride()), reader.RowsDecoded());
      // Decoding in one go must agree with the reader on the row count and on the exact error
      // text.
      const CCITTResult whole = DecodeCCITTFax(data, FixtureParams(f, expected.Width), rows);
      EXPECT_EQ(reader.RowsDecoded(), whole.RowsDecoded);
      EXPECT_EQ(reader.Error(), whole.Error);
      EXPECT_EQ(FirstDifferentRow(got, expected.Bits, expected.Width, reader.RowsDecoded()), -1);
      if (cut) {
        EXPECT_LT(reader.RowsDecoded(), expected.Height);
      } else {
        EXPECT_EQ(reader.RowsDecoded(), expected.Height);
      }
    }
  }
}

// Asked for more rows than the data holds: an end code ends the data
// cleanly, without one the missing rows are an error; either way they are
// white.
TEST(CCITT, RowsPastTheDataAreWhite) {
  for (const TFixture& f : kFixtures) {
    SCOPED_TRACE(f.File);
    const TImage expected = ReadPbm(std::string(f.Image) + ".pbm");
    const std::vector<uint8_t> data = ReadFile(std::string(f.File) + ".bin");
    const int rows = expected.Height + 5;
    const CCITTResult r = DecodeCCITTFax(data, FixtureParams(f, expected.Width), rows);
    EXPECT_EQ(r.RowsDecoded, expected.Height);
    // An empty error is required with an end code and forbidden without one.
    EXPECT_EQ(r.Error.empty(), f.EndCode) << r.Error;
    // The bitmap is sized for the rows asked for, not for those decoded.
    ASSERT_EQ(r.Bits.size(), Stride(expected.Width) * rows);
    EXPECT_EQ(FirstDifferentRow(r.Bits, expected.Bits, expected.Width, expected.Height), -1);
    EXPECT_TRUE(RowsAreWhite(r.Bits, expected.Width, expected.Height, rows));
  }
}

// Cut data keeps every row that ended before the cut; garbage after the
// same point keeps at least those rows and reports the damage.
TEST(CCITT, DamageKeepsTheRowsBeforeIt) {
  // One stream for each kind of coding: one-dimensional, mixed with EOLs, purely two-dimensional,
  // and mixed without EOLs.
  for (const char* file : {"text_g3_1d", "text_g3_2d", "text_g4", "text_k2_plain"}) {
    SCOPED_TRACE(file);
    // The result is dereferenced directly, so every name in the list must exist in kFixtures.
    const TFixture& f = *std::find_if(std::begin(kFixtures), std::end(kFixtures),
                                      [&](const TFixture& x) { return std::string(x.File) == file; });
    const TImage expected = ReadPbm("text.pbm");
    const std::vector<uint8_t> data = ReadFile(std::string(file) + ".bin");
    const CCITTParams p = FixtureParams(f, expected.Width);
    const int rows = expected.Height;

    const std::vector<uint8_t> cut(data.begin(), data.begin() + long(data.size() / 2));
    const CCITTResult truncated = DecodeCCITTFax(cut, p, rows);
    // Makes sure that enough rows survive the cut for the comparison below to mean something.
    EXPECT_GT(truncated.RowsDecoded, 10);
    EXPECT_LT(truncated.RowsDecoded, rows);
    EXPECT_NE(truncated.Error.find("ends"), std::string::npos) << truncated.Error;
    EXPECT_EQ(FirstDifferentRow(truncated.Bits, expected.Bits, expected.Width, truncated.RowsDecoded), -1);
    EXPECT_TRUE(RowsAreWhite(truncated.Bits, expected.Width, truncated.RowsDecoded, rows));

    std::vector<uint8_t> garbage = data;
    uint32_t seed = 7;
    for (size_t i = data.size() / 2; i < garbage.size(); ++i) {
      // A fixed seed and wrapping 32-bit arithmetic give the same garbage on every run. The byte
      // comes from bits 16 to 23, as the low bits of such a generator repeat quickly; the first
      // one is 0x6C.
      seed = seed * 1103515245 + 12345;
      garbage[i] = uint8_t(seed >> 16);
    }
    const CCITTResult damaged = DecodeCCITTFax(garbage, p, rows);
    EXPECT_NE(damaged.Error, "");
    // Garbage can happen to form valid codes, so more rows may be counted than in the cut stream.
    // Their pixels are arbitrary, which is why only the first truncated.RowsDecoded rows are
    // compared with the image.
    EXPECT_GE(damaged.RowsDecoded, truncated.RowsDecoded);
    EXPECT_LT(damaged.RowsDecoded, rows);
    EXPECT_EQ(FirstDifferentRow(damaged.Bits, expected.Bits, expected.Width, truncated.RowsDecoded), -1);
    // The row in which the damage was found must be white too, with no partly decoded pixels left
    // in it.
    EXPECT_TRUE(RowsAreWhite(damaged.Bits, expected.Width, damaged.RowsDecoded, rows));
  }
}

// Refusal means no bitmap at all, unlike damaged data, which still returns all its rows. The sizes
// with 2147483647 have a pixel count of 4294967294, which does not fit an int.
TEST(CCITT, RefusesSizesWithoutPixelsOrOverTheLimit) {
  struct TCase {
    int Columns;
    int Rows;
  } cases[] = {
      {0, 10}, {-8, 10}, {10, 0}, {10, -1}, {1 << 20, 1 << 9}, {2147483647, 2}, {2, 2147483647},
  };
  const std::vector<uint8_t> data = Bits("1 1 1 1");
  for (const TCase& c : cases) {
    const CCITTResult r = DecodeCCITTFax(data, Params(-1, c.Columns), c.Rows);
    EXPECT_TRUE(r.Bits.empty()) << c.Columns << " x " << c.Rows;
    EXPECT_EQ(r.RowsDecoded, 0);
    EXPECT_NE(r.Error, "");
  }
  // Exactly at the limit is allowed (one white row per bit of data).
  const int64_t limit = limits::kMaxImagePixels;
  // Against a white line above, a single V0 bit completes a white row, so the four 1 bits give
  // four rows. The four zeros that pad the byte complete no other.
  const CCITTResult atLimit = DecodeCCITTFax(data, Params(-1, 1 << 14), int(limit >> 14));
  EXPECT_EQ(atLimit.RowsDecoded, 4);
}

// Hand-written streams: a few rows each, as text.
struct TBitsCase {
  const char* Name;
  int K;
  int Columns;
  bool Align;
  // In the notation of Bits; with Align set, the padding up to the byte has to be written out.
  const char* Data;
  int Rows;
  // One string for each of the Rows asked for, with undecoded rows as white.
  std::vector<std::string> Expected;
  const char* Error;  // part of the error text; "" for none
};

void RunBitsCases(const std::vector<TBitsCase>& cases) {
  for (const TBitsCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const CCITTResult r = DecodeCCITTFax(Bits(c.Data), Params(c.K, c.Columns, c.Align), c.Rows);
    EXPECT_EQ(Rows(r, c.Columns), c.Expected);
    // Tested separately because searching for an empty string succeeds in any text, which would
    // let an unexpected error pass.
    if (*c.Error == 0)
      EXPECT_EQ(r.Error, "");
    else
      EXPECT_NE(r.Error.find(c.Error), std::string::npos) << r.Error;
  }
}

// White codes: 0 00110101, 1 000111, 2 0111, 3 1000, 4 1011, 5 1100, 8 10011.
// Black codes: 0 0000110111, 1 010, 2 11, 3 10, 4 011, 5 0011, 10 0000100.
// Modes: V0 1, VR1 011, VL1 010, VR3 0000011, VL3 0000010, H 001, P 0001.
TEST(CCITT, OneDimensionalRows) {
  // In the first case 0111 is 2 white, 10 is 3 black and 1000 is 3 white, which fills the 8
  // columns. In the overlong case 2 white and 10 black make 12, so the black run is clipped to 6.
  // Around the black run of 0, 8 and 3 white join to 11 before 5 black. Rows in error texts count
  // from 0, and a row that fails is wholly white, while one cut short by an EOL keeps its pixels
  // and is no error.
  RunBitsCases({
      {"runs alternate from white", 0, 8, false, "0111 10 1000", 1, {"..###..."}, ""},
      {"a row starting black has a white run of 0", 0, 8, false, "00110101 10 1100", 1, {"###....."}, ""},
      {"EOLs and fill bits before rows are skipped", 0, 8, false,
       "000000000001 0111 10 1000  0000 000000000001 10011", 2, {"..###...", "........"}, ""},
      {"a run past the row ends the row; the next row follows", 0, 8, false,
       "0111 0000100  0111 10 1000", 2, {"..######", "..###..."}, ""},
      {"an EOL cuts a row short: the rest is white", 0, 8, false,
       "000000000001 0111 10   000000000001 1011 011", 2, {"..###...", "....####"}, ""},
      {"a black run of 0 joins the white runs around it", 0, 16, false, "10011 0000110111 1000 0011", 1,
       {"...........#####"}, ""},
      {"byte-aligned rows: an EOL ends where the row starts", 0, 8, true,
       "000000000001 0111 10 1000", 1, {"..###..."}, ""},
      {"byte-aligned rows", 0, 8, true, "0111 10 1000 000000 | 0111 11 1011", 2, {"..###...", "..##...."}, ""},
      {"an invalid code", 0, 8, false, "0111 10 1000  0111 0000000011", 2,
       {"..###...", "........"}, "invalid CCITT code in row 1"},
      {"data ends in a row", 0, 8, false, "0111 10 1000  0111 10", 2, {"..###...", "........"},
       "ends in row 1"},
      {"RTC ends the data", 0, 8, false,
       "000000000001 0111 10 1000 000000000001 000000000001 000000000001", 3,
       {"..###...", "........", "........"}, ""},
  });
}

TEST(CCITT, TwoDimensionalRows) {
  // In the pass case, the line above is black only at column 2, so the pass moves a0 to 3; H then
  // adds 3 white and 2 black, giving 6 white in all. In the case after a pass, a0 is again 3 and
  // the next change above is at 4, so VL3 would aim at 1, behind a0, and is invalid. VL3 from a
  // change at 2 would aim at -1, before the row.
  RunBitsCases({
      {"vertical modes follow the line above", -1, 8, false,
       "001 0111 10 1   011 1 1", 2, {"..###...", "...##..."}, ""},
      {"pass mode skips a black run of the line above", -1, 8, false,
       "001 0111 010 1 |  0001 001 1000 11", 2, {"..#.....", "......##"}, ""},
      {"a white run of 0 joins the black runs around it", -1, 8, false,
       "001 0111 10  001 00110101 010  1", 1, {"..####.."}, ""},
      {"vertical past the row end is clipped", -1, 8, false,
       "001 1000 11 1  |  1 0000011", 2, {"...##...", "...#####"}, ""},
      {"EOFB ends the data", -1, 8, false, "001 0111 10 1  000000000001 000000000001", 4,
       {"..###...", "........", "........", "........"}, ""},
      {"aligned rows, EOFB not aligned", -1, 8, true,
       "001 0111 10 1 000000 | 111  000000000001 000000000001", 4,
       {"..###...", "..###...", "........", "........"}, ""},
      {"K > 0: the tag bit picks the coding of each row", 2, 8, false,
       "1 0111 10 1000  0 011 1 1  1 10011", 3, {"..###...", "...##...", "........"}, ""},
      {"K > 0: an RTC is EOLs with tag bits", 2, 8, false,
       "000000000001 1 0111 10 1000  000000000001 1 000000000001 1 000000000001 1", 3,
       {"..###...", "........", "........"}, ""},
      {"VL left of a0 after a pass", -1, 8, false, "001 0111 010 001 000111 010 1  0001 0000010", 2,
       {"..#.#...", "........"}, "invalid CCITT code in row 1"},
      {"an extension code other than uncompressed mode", -1, 8, false, "1  0000001000", 2,
       {"........", "........"}, "invalid CCITT code in row 1"},
      {"VL left of the row start", -1, 8, false, "001 0111 10 1  0000010", 2,
       {"..###...", "........"}, "invalid CCITT code in row 1"},
  });
}

// Uncompressed mode: 0^n 1 is n white pixels and a black one (n < 5),
// 000001 five white pixels, 0^(6+n) 1 T is n white pixels and the way
// out, T the colour of the next run.
TEST(CCITT, UncompressedMode) {
  // The first stream enters with 0000001111. Then 1 is black, 01 white and black, 000001 five
  // white, and 00000001 one white and the way out, 9 pixels in all. Its T of 1 makes the next run
  // black, so the closing V0 fills columns 9 to 11. In the second stream T is 0 and the same V0
  // leaves the rest white. In the clipped case the pixels beyond column 4 are dropped rather than
  // carried into the next row.
  RunBitsCases({
      {"pixels then back to 2-D coding", -1, 12, false, "0000001111  1 01 000001 00000001 1  1", 1,
       {"#.#......###"}, ""},
      {"entered mid-row, left towards white", -1, 12, false,
       "001 0111 10  0000001111 0001 000000001 0  1", 1, {"..###...#..."}, ""},
      {"pixels past the row end are clipped", -1, 4, false, "0000001111 1 1 1 1 1 1 0000001 0", 2,
       {"####", "...."}, "ends"},
      {"an EOL inside ends the row", -1, 8, false, "0000001111 1 000000000001 111", 2,
       {"#.......", "#......."}, ""},
  });
}

}  // namespace
}  // namespace quarvel::codecs
