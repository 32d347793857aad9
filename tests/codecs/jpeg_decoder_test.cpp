/*
 * Builds small JPEG files in memory with libjpeg, then checks that ReadJpegInfo, DecodeJpeg and
 * JpegRowReader read them back correctly. Encode turns a per-pixel callback, or four flat
 * quadrants, into a complete file. Tests then decode that file as it is, or first cut it, prefix
 * it, patch its header or flip some of its bytes. Because JPEG is lossy, quadrant colours are
 * compared within a tolerance at their centres. Exact comparison is kept for two decodes of the
 * same compressed data.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "codecs/jpeg_decoder.h"

namespace quarvel::codecs {
namespace {

// The test image: four flat quadrants, aligned to 16 pixels so that chroma
// subsampling and block edges leave their centres nearly exact.
struct Quadrants {
  int Components;
  // Samples beyond Components are left zero by the initialisers and are not compared: a grey
  // quadrant uses only its first byte.
  uint8_t Colour[4][4];  // top left, top right, bottom left, bottom right
};

// The lower half adds 2 and the right half adds 1. In a 64 x 48 image, pixel (48, 12) gives 0 + 1,
// the top right colour.
const uint8_t* QuadrantAt(const Quadrants& q, int x, int y, int width, int height) {
  return q.Colour[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
}

// The tests fill this by position, as in {JCS_RGB, JCS_UNKNOWN, true}, and leave the rest to the
// defaults. Reordering the fields would change what those lists mean, and swapping the two bools
// would still compile.
struct EncodeOptions {
  J_COLOR_SPACE In = JCS_RGB;
  // The colour space written into the file; JCS_UNKNOWN keeps libjpeg's
  // default for the input space.
  J_COLOR_SPACE Stored = JCS_UNKNOWN;
  bool Progressive = false;
  bool AdobeMarker = true;  // for stored RGB, CMYK and YCCK
  int Quality = 95;
};

// Encodes width x height pixels of the given component count, each set by
// pixel(x, y, samples).
std::vector<uint8_t> Encode(int components, int width, int height, const EncodeOptions& options,
                            const std::function<void(int, int, uint8_t*)>& pixel) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  // The error manager must be in place before jpeg_create_compress, which already reports its
  // failures through it.
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  // A null buffer with size 0 makes jpeg_mem_dest allocate the output itself and grow it as
  // needed. The caller then owns the memory.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = components;
  cinfo.in_color_space = options.In;
  // The defaults depend on in_color_space, so that has to be set first. They also choose a stored
  // colour space, which the next step may override.
  jpeg_set_defaults(&cinfo);
  if (options.Stored != JCS_UNKNOWN)
    jpeg_set_colorspace(&cinfo, options.Stored);
  // libjpeg turns this flag on when it sets a stored space of RGB, CMYK or YCCK, so this must
  // follow jpeg_set_colorspace. The && can only switch the marker off: grey and YCbCr files get
  // none even though AdobeMarker defaults to true.
  cinfo.write_Adobe_marker = options.AdobeMarker && cinfo.write_Adobe_marker;
  jpeg_set_quality(&cinfo, options.Quality, TRUE);
  // The scan script is built from the stored colour space and component count, so both must be
  // final by now.
  if (options.Progressive)
    jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(size_t(width) * components);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      pixel(x, y, &row[size_t(x) * components]);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  // Finishing flushes the last bytes and stores the final buffer address and length. Reading
  // either one earlier could give a stale pointer or a wrong size.
  jpeg_finish_compress(&cinfo);
  std::vector<uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  // Destroying the compressor does not release the memory destination's buffer, so it is freed
  // here, after its bytes were copied.
  std::free(buffer);
  return out;
}

std::vector<uint8_t> Encode(const Quadrants& q, int width, int height, const EncodeOptions& options) {
  return Encode(q.Components, width, height, options, [&](int x, int y, uint8_t* px) {
    std::memcpy(px, QuadrantAt(q, x, y, width, height), size_t(q.Components));
  });
}

const Quadrants kGrey = {1, {{30}, {90}, {160}, {230}}};
const Quadrants kRgb = {3, {{200, 30, 40}, {20, 180, 60}, {40, 50, 210}, {240, 230, 20}}};
const Quadrants kCmyk = {4, {{200, 30, 40, 0}, {20, 180, 60, 90}, {0, 0, 0, 250}, {240, 230, 20, 10}}};

// Each quadrant's centre matches its colour within JPEG's loss.
void ExpectQuadrants(const JpegImage& image, const Quadrants& q, int tolerance, const char* name) {
  // These assertions leave only this helper, not the calling test. They protect the indexing below
  // from an image with fewer samples or components than expected.
  ASSERT_EQ(image.Components, q.Components) << name;
  ASSERT_EQ(image.Samples.size(), size_t(image.Width) * image.Height * image.Components) << name;
  // The quarter points are the quadrant centres: x = 16 and 48, y = 12 and 36 for 64 x 48. They
  // still fall in the right quadrants at 13 x 5, where they are x = 3 and 9, y = 1 and 3.
  for (int y : {image.Height / 4, image.Height * 3 / 4}) {
    for (int x : {image.Width / 4, image.Width * 3 / 4}) {
      const uint8_t* want = QuadrantAt(q, x, y, image.Width, image.Height);
      const uint8_t* got = &image.Samples[(size_t(y) * image.Width + x) * image.Components];
      for (int c = 0; c < q.Components; ++c)
        EXPECT_NEAR(got[c], want[c], tolerance) << name << " at " << x << "," << y << " component " << c;
    }
  }
}

std::span<const uint8_t> Bytes(const std::vector<uint8_t>& v) { return {v.data(), v.size()}; }

TEST(JpegDecoder, DecodesEachColourModel) {
  // Adobe says whether the file should carry the marker. AdobeTransform is 2 for YCCK and 0
  // otherwise, including when there is no marker. Both plain CMYK cases expect the encoded samples
  // back, so the marker must not change their polarity, and YCCK must come back as CMYK.
  struct TCase {
    const char* Name;
    const Quadrants* Pixels;
    EncodeOptions Options;
    bool Adobe;
    int AdobeTransform;
  } cases[] = {
      {"grey", &kGrey, {JCS_GRAYSCALE}, false, 0},
      {"YCbCr", &kRgb, {JCS_RGB}, false, 0},
      {"RGB stored as RGB", &kRgb, {JCS_RGB, JCS_RGB}, true, 0},
      {"progressive YCbCr", &kRgb, {JCS_RGB, JCS_UNKNOWN, true}, false, 0},
      {"CMYK with Adobe marker", &kCmyk, {JCS_CMYK, JCS_CMYK}, true, 0},
      {"CMYK without Adobe marker", &kCmyk, {JCS_CMYK, JCS_CMYK, false, false}, false, 0},
      {"YCCK", &kCmyk, {JCS_CMYK, JCS_YCCK}, true, 2},
      {"progressive YCCK", &kCmyk, {JCS_CMYK, JCS_YCCK, true}, true, 2},
  };
  for (const TCase& c : cases) {
    const std::vector<uint8_t> file = Encode(*c.Pixels, 64, 48, c.Options);
    JpegInfo info;
    std::string error;
    ASSERT_TRUE(ReadJpegInfo(Bytes(file), info, &error)) << c.Name << ": " << error;
    EXPECT_EQ(info.Width, 64) << c.Name;
    EXPECT_EQ(info.Height, 48) << c.Name;
    EXPECT_EQ(info.Components, c.Pixels->Components) << c.Name;
    EXPECT_EQ(info.Adobe, c.Adobe) << c.Name;
    EXPECT_EQ(info.AdobeTransform, c.AdobeTransform) << c.Name;
    EXPECT_EQ(info.Progressive, c.Options.Progressive) << c.Name;

    JpegImage image;
    ASSERT_TRUE(DecodeJpeg(Bytes(file), 1, image, &error)) << c.Name << ": " << error;
    EXPECT_EQ(image.Width, 64) << c.Name;
    EXPECT_EQ(image.Height, 48) << c.Name;
    EXPECT_EQ(image.Info.Adobe, c.Adobe) << c.Name;
    EXPECT_EQ(image.Info.AdobeTransform, c.AdobeTransform) << c.Name;
    EXPECT_TRUE(image.Warning.empty()) << c.Name << ": " << image.Warning;
    ExpectQuadrants(image, *c.Pixels, 6, c.Name);
  }
}

TEST(JpegDecoder, ScalesDownRoundingUp) {
  const std::vector<uint8_t> file = Encode(kRgb, 101, 37, {JCS_RGB});
  // Neither side divides evenly, so rounding down would show: 101 / 4 = 25.25 gives 26, and 37 / 8
  // = 4.625 gives 5.
  struct TCase {
    int Denom, Width, Height;
  } cases[] = {{1, 101, 37}, {2, 51, 19}, {4, 26, 10}, {8, 13, 5}};
  for (const TCase& c : cases) {
    JpegImage image;
    std::string error;
    ASSERT_TRUE(DecodeJpeg(Bytes(file), c.Denom, image, &error)) << c.Denom << ": " << error;
    EXPECT_EQ(image.Width, c.Width) << c.Denom;
    EXPECT_EQ(image.Height, c.Height) << c.Denom;
    // The full size is reported whatever the scale.
    EXPECT_EQ(image.Info.Width, 101) << c.Denom;
    EXPECT_EQ(image.Info.Height, 37) << c.Denom;
    // Downscaling blurs the edges between quadrants, not their centres.
    ExpectQuadrants(image, kRgb, 12, "scaled");
  }
  // A denominator other than 1, 2, 4 or 8 must be refused with a message, not rounded to a
  // supported one.
  for (int bad : {0, 3, 16, -2}) {
    JpegImage image;
    std::string error;
    EXPECT_FALSE(DecodeJpeg(Bytes(file), bad, image, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(JpegDecoder, SkipsOneLineFeedBeforeTheStartMarker) {
  const std::vector<uint8_t> file = Encode(kGrey, 32, 32, {JCS_GRAYSCALE});
  JpegImage plain;
  ASSERT_TRUE(DecodeJpeg(Bytes(file), 1, plain));

  std::vector<uint8_t> prefixed = file;
  prefixed.insert(prefixed.begin(), '\n');
  JpegInfo info;
  ASSERT_TRUE(ReadJpegInfo(Bytes(prefixed), info));
  EXPECT_EQ(info.Width, 32);
  JpegImage image;
  std::string error;
  ASSERT_TRUE(DecodeJpeg(Bytes(prefixed), 1, image, &error)) << error;
  // The compressed data is the same apart from the prefix, so the samples must match exactly,
  // without a tolerance.
  EXPECT_EQ(image.Samples, plain.Samples);
}

TEST(JpegDecoder, TruncatedDataKeepsTheDecodedRowsAndWarns) {
  // The gradient peaks at 127 + 127 = 254, so it does not wrap within a byte and stays smooth. The
  // coarse progressive comparison below relies on that.
  for (bool progressive : {false, true}) {
    // A diagonal gradient: every row differs, so that misplaced rows show.
    const std::vector<uint8_t> file =
        Encode(1, 128, 128, {JCS_GRAYSCALE, JCS_UNKNOWN, progressive, true, 90},
               [](int x, int y, uint8_t* px) { *px = uint8_t(x + y); });
    JpegImage full;
    ASSERT_TRUE(DecodeJpeg(Bytes(file), 1, full));
    ASSERT_TRUE(full.Warning.empty());

    // Sixty per cent of the file keeps the headers and the start of the picture data, so decoding
    // can begin but not complete.
    const std::vector<uint8_t> cut(file.begin(), file.begin() + long(file.size() * 6 / 10));
    JpegImage image;
    std::string error;
    ASSERT_TRUE(DecodeJpeg(Bytes(cut), 1, image, &error)) << progressive << ": " << error;
    EXPECT_EQ(image.Width, 128);
    EXPECT_EQ(image.Height, 128);
    EXPECT_EQ(image.Samples.size(), size_t(128) * 128);
    EXPECT_FALSE(image.Warning.empty()) << progressive;
    if (!progressive) {
      // A sequential file decodes top down: the rows before the cut are
      // those of the whole file.
      const size_t rows = 16;
      EXPECT_TRUE(std::equal(image.Samples.begin(), image.Samples.begin() + rows * 128, full.Samples.begin()));
    } else {
      // A progressive file loses detail everywhere; the coarse picture
      // stays.
      for (int y : {16, 64, 112})
        for (int x : {16, 64, 112})
          EXPECT_NEAR(image.Samples[size_t(y) * 128 + x], full.Samples[size_t(y) * 128 + x], 24) << x << "," << y;
    }
  }
}

TEST(JpegDecoder, RefusesDataThatIsNoJpeg) {
  const std::vector<uint8_t> good = Encode(kGrey, 16, 16, {JCS_GRAYSCALE});
  // Twenty bytes hold the start marker (2) and the JFIF segment (18), so the data ends before a
  // frame header gives any size.
  const std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 20);
  std::vector<uint8_t> twoLineFeeds = good;
  twoLineFeeds.insert(twoLineFeeds.begin(), {'\n', '\n'});
  const std::string text = "%PDF-1.4 this is no image at all";
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Data;
  } cases[] = {
      {"empty", {}},
      {"text", std::vector<uint8_t>(text.begin(), text.end())},
      {"start marker only", {0xFF, 0xD8}},
      {"cut inside the header", headerOnly},
      {"two line feeds", twoLineFeeds},
  };
  for (const TCase& c : cases) {
    JpegInfo info;
    std::string error;
    EXPECT_FALSE(ReadJpegInfo(Bytes(c.Data), info, &error)) << c.Name;
    EXPECT_FALSE(error.empty()) << c.Name;
    JpegImage image;
    // Cleared so that the check below sees DecodeJpeg's own message and not the one left by
    // ReadJpegInfo.
    error.clear();
    EXPECT_FALSE(DecodeJpeg(Bytes(c.Data), 1, image, &error)) << c.Name;
    EXPECT_FALSE(error.empty()) << c.Name;
    EXPECT_TRUE(image.Samples.empty()) << c.Name;
  }
}

// The frame header's size is the file's claim; a huge one must be refused
// from the header, before a buffer of that size exists.
TEST(JpegDecoder, RefusesAHugeDeclaredSizeBeforeDecoding) {
  std::vector<uint8_t> file = Encode(kRgb, 16, 16, {JCS_RGB});
  size_t sof = 0;
  // The search starts after the two-byte start marker, which lets 0 mean "not found". The bound
  // keeps all the size bytes patched below, up to sof + 8, inside the file.
  for (size_t i = 2; i + 9 < file.size(); ++i) {
    if (file[i] == 0xFF && file[i + 1] == 0xC0) {
      sof = i;
      break;
    }
  }
  ASSERT_NE(sof, 0u);
  // SOF0: FF C0, length (2), precision (1), height (2), width (2).
  file[sof + 5] = 0xFD;  // 65000 rows
  file[sof + 6] = 0xE8;
  file[sof + 7] = 0xFD;  // 65000 columns
  file[sof + 8] = 0xE8;

  JpegInfo info;
  // Reading the header reports the claimed size without refusing it: 0xFDE8 is 253 * 256 + 232 =
  // 65000.
  ASSERT_TRUE(ReadJpegInfo(Bytes(file), info));
  EXPECT_EQ(info.Width, 65000);
  EXPECT_EQ(info.Height, 65000);
  JpegImage image;
  std::string error;
  // Even at one eighth, where the output would be only 8125 x 8125, the declared size must be
  // refused.
  EXPECT_FALSE(DecodeJpeg(Bytes(file), 8, image, &error));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
}

// Rows read one at a time are DecodeJpeg's rows byte for byte: clean,
// cut short, damaged in the middle, scaled, sequential or progressive, read
// in order or jumping back; and the reader fails where DecodeJpeg fails.
TEST(JpegRowReader, RowsMatchTheWholeDecode) {
  for (bool progressive : {false, true}) {
    const std::vector<uint8_t> file =
        Encode(3, 120, 100, {JCS_RGB, JCS_UNKNOWN, progressive, true, 90}, [](int x, int y, uint8_t* px) {
          px[0] = uint8_t(x + y);
          // This wraps past x = 85 (3 * 86 = 258 is stored as 2), which adds sharp vertical edges.
          // The next channel wraps past y = 51 and adds horizontal ones.
          px[1] = uint8_t(3 * x);
          px[2] = uint8_t(5 * y);
        });
    std::vector<uint8_t> damaged = file;
    for (size_t i = damaged.size() / 2; i < damaged.size() / 2 + 40; ++i) damaged[i] ^= 0x6B;
    struct TCase {
      const char* Name;
      std::vector<uint8_t> Data;
      int Denom;
    } cases[] = {
        {"whole", file, 1},
        {"scaled by 4", file, 4},
        {"cut", std::vector<uint8_t>(file.begin(), file.begin() + long(file.size() / 2)), 1},
        {"damaged", damaged, 2},
        {"header only", std::vector<uint8_t>(file.begin(), file.begin() + 20), 1},
    };
    for (const TCase& c : cases) {
      JpegImage whole;
      std::string wholeError, rowError;
      // The whole decode serves as the reference, so the cut and damaged cases need no known
      // picture: both paths only have to agree, error text included.
      const bool decoded = DecodeJpeg(Bytes(c.Data), c.Denom, whole, &wholeError);
      JpegRowReader reader;
      ASSERT_EQ(reader.Open(Bytes(c.Data), c.Denom, &rowError), decoded) << c.Name << progressive;
      EXPECT_EQ(rowError, wholeError) << c.Name << progressive;
      if (!decoded) continue;
      ASSERT_EQ(reader.Width(), whole.Width) << c.Name;
      ASSERT_EQ(reader.Height(), whole.Height) << c.Name;
      ASSERT_EQ(reader.Components(), whole.Components) << c.Name;
      const size_t rowBytes = size_t(whole.Width) * whole.Components;
      std::vector<int> order;
      for (int y = 0; y < whole.Height; ++y) order.push_back(y);
      // After the pass from top to bottom, a height of 100 adds rows 99, 0, 50 and 1: the same row
      // again, a jump back to the start, a skip forward and another jump back.
      for (int y : {whole.Height - 1, 0, whole.Height / 2, 1}) order.push_back(y);
      for (int y : order) {
        const uint8_t* row = reader.Row(y);
        ASSERT_NE(row, nullptr) << c.Name << " row " << y;
        ASSERT_TRUE(std::equal(row, row + rowBytes, whole.Samples.begin() + long(y * rowBytes)))
            << c.Name << (progressive ? " progressive" : "") << " row " << y;
      }
      // One past the last row and a negative row must both give null, even after the jumps above.
      EXPECT_EQ(reader.Row(whole.Height), nullptr) << c.Name;
      EXPECT_EQ(reader.Row(-1), nullptr) << c.Name;
    }
  }
}

}  // namespace
}  // namespace quarvel::codecs
