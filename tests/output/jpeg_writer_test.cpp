/*
 * Tests the JPEG writer by taking its output apart in two ways: walking the marker segments byte
 * by byte for the header checks, and decoding with libjpeg for the colours. Bitmaps are filled in
 * memory, viewed through PixelsOf and passed to EncodeJpeg. The file tests call WriteJpegFile
 * inside a temporary folder that the fixture creates and removes around each test. They compare
 * the file with the in-memory encoding, and check that a failed encoding leaves no file.
 */
#include "output/jpeg_writer.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include <jpeglib.h>

#include "platform/draw/draw.h"

namespace quarvel::output {
namespace {

using Bytes = std::vector<uint8_t>;

// The payload of the first segment with this marker, or nothing.
std::optional<Bytes> Segment(const Bytes& jpeg, uint8_t marker) {
  size_t at = 2;  // after the start-of-image marker
  // Each segment is 0xFF, a marker byte, then a big-endian length that counts its own two bytes
  // but not the marker. A length of 16 therefore means 14 payload bytes, from at + 4 up to at +
  // 18, and the next segment starts at at + 18.
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    const uint8_t kind = jpeg[at + 1];
    const size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
    if (kind == marker) return Bytes(jpeg.begin() + at + 4, jpeg.begin() + at + 2 + length);
    if (kind == 0xDA) break;  // entropy-coded data follows
    at += 2 + length;
  }
  return std::nullopt;
}

std::unique_ptr<draw::Bitmap> Filled(int width, int height, draw::Argb color) {
  auto bitmap = draw::Bitmap::Create(width, height);
  bitmap->Fill(color);
  return bitmap;
}

// The base must stay the first member: libjpeg hands back only a pointer to it, and OnDecodeError
// casts that pointer to the whole struct to reach the jump buffer.
struct DecodeErrors {
  jpeg_error_mgr base;
  std::jmp_buf resume;
};

// libjpeg requires that error_exit never returns, and its default handler ends the process.
// Jumping back into Decode turns a fatal error into a false result.
extern "C" void OnDecodeError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<DecodeErrors*>(cinfo->err)->resume, 1);
}

// Decodes to packed R, G, B rows; false when the data is not a JPEG file.
bool Decode(const Bytes& jpeg, int* width, int* height, Bytes* rgb) {
  jpeg_decompress_struct cinfo{};
  DecodeErrors errors;
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = OnDecodeError;
  // Set before the first libjpeg call that can fail, so the jump always has a live target. Since
  // cinfo starts zeroed, destroying it is valid even if creation itself failed.
  if (setjmp(errors.resume) != 0) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, jpeg.data(), (unsigned long)jpeg.size());
  jpeg_read_header(&cinfo, TRUE);
  // Goes between the two calls: reading the header sets a default output colour space, and
  // starting decompression fixes the output format.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  *width = int(cinfo.output_width);
  *height = int(cinfo.output_height);
  rgb->assign(size_t(*width) * *height * 3, 0);
  // Reading a row advances output_scanline, which both ends the loop and selects the next row's
  // place in the buffer.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = rgb->data() + size_t(cinfo.output_scanline) * *width * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

TEST(JpegWriter, WritesABaselineJfifHeader) {
  auto page = Filled(816, 1056, draw::kWhite);
  struct Case {
    int quality, dpi;
    uint8_t first_luminance_step;  // the standard table's 16, scaled by quality
    uint16_t density;
  };
  // libjpeg scales the table by 200 - 2q percent from quality 50 up, and by 5000 / q below. So 75
  // gives 50% and 16 becomes 8, 100 gives 0% raised to a step of 1, and 1 gives 5000%, or 800,
  // capped at 255.
  const Case cases[] = {
      {75, 96, 8, 96},
      {50, 300, 16, 300},
      {100, 96, 1, 96},
      {1, 0x10000 + 72, 255, 72},  // steps capped for baseline; density keeps 16 bits
  };
  for (const Case& c : cases) {
    std::string error;
    std::optional<Bytes> jpeg = EncodeJpeg(PixelsOf(*page), {c.quality, c.dpi}, &error);
    ASSERT_TRUE(jpeg) << error;
    ASSERT_GT(jpeg->size(), 4u);
    EXPECT_EQ((*jpeg)[0], 0xFF);
    EXPECT_EQ((*jpeg)[1], 0xD8);
    EXPECT_EQ((*jpeg)[jpeg->size() - 2], 0xFF);
    EXPECT_EQ((*jpeg)[jpeg->size() - 1], 0xD9);
    EXPECT_EQ((*jpeg)[3], 0xE0) << "the JFIF segment comes first";

    // High byte first: 300 is stored as 1, 44. The pair goes in twice, for the horizontal and the
    // vertical density.
    const Bytes density_hi_lo = {uint8_t(c.density >> 8), uint8_t(c.density)};
    Bytes jfif = {'J', 'F', 'I', 'F', 0, 1, 1, 1};  // version 1.01, dots per inch
    jfif.insert(jfif.end(), density_hi_lo.begin(), density_hi_lo.end());
    jfif.insert(jfif.end(), density_hi_lo.begin(), density_hi_lo.end());
    jfif.insert(jfif.end(), {0, 0});  // no thumbnail
    EXPECT_EQ(Segment(*jpeg, 0xE0), jfif) << c.quality;

    // Baseline: precision 8, 1056 rows, 816 columns, three components.
    std::optional<Bytes> sof = Segment(*jpeg, 0xC0);
    ASSERT_TRUE(sof);
    EXPECT_EQ(Bytes(sof->begin(), sof->begin() + 6), Bytes({8, 0x04, 0x20, 0x03, 0x30, 3}));
    EXPECT_FALSE(Segment(*jpeg, 0xC2)) << "not progressive";
    EXPECT_FALSE(Segment(*jpeg, 0xDD)) << "no restart markers";

    std::optional<Bytes> dqt = Segment(*jpeg, 0xDB);
    ASSERT_TRUE(dqt);
    EXPECT_EQ((*dqt)[0], 0) << "8-bit table 0";
    EXPECT_EQ((*dqt)[1], c.first_luminance_step) << c.quality;

    // The standard luminance DC table, not one fitted to the image.
    std::optional<Bytes> dht = Segment(*jpeg, 0xC4);
    ASSERT_TRUE(dht);
    // A zero byte for class and table number, then how many codes have each length from 1 to 16
    // bits; the counts add up to 12.
    EXPECT_EQ(Bytes(dht->begin(), dht->begin() + 17),
              Bytes({0x00, 0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}));
  }
}

TEST(JpegWriter, KeepsRedAndBlueApart) {
  auto bitmap = Filled(32, 16, draw::MakeRgb(255, 0, 0));
  draw::Graphics(*bitmap).FillRect({16, 0, 16, 16}, draw::SolidBrush{draw::MakeRgb(0, 0, 255)});
  std::optional<Bytes> jpeg = EncodeJpeg(PixelsOf(*bitmap), {90, 96});
  ASSERT_TRUE(jpeg);
  int width = 0, height = 0;
  Bytes rgb;
  ASSERT_TRUE(Decode(*jpeg, &width, &height, &rgb));
  ASSERT_EQ(width, 32);
  ASSERT_EQ(height, 16);
  // The tolerance of 12 absorbs lossy coding, while swapped channels would be off by 255. Both
  // sample points lie well away from the colour edge at x = 16, where chroma can smear.
  auto near = [&](int x, int y, int r, int g, int b) {
    const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
    return std::abs(p[0] - r) < 12 && std::abs(p[1] - g) < 12 && std::abs(p[2] - b) < 12;
  };
  EXPECT_TRUE(near(4, 8, 255, 0, 0));
  EXPECT_TRUE(near(28, 8, 0, 0, 255));
}

class JpegFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep tests running in parallel out of each other's folders.
    dir_ = std::filesystem::temp_directory_path() /
           ("quarvel-jpeg-" + std::to_string(::getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  static Bytes ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path dir_;
};

TEST_F(JpegFileTest, WritesTheEncodedBytes) {
  auto page = Filled(40, 30, draw::kWhite);
  const std::filesystem::path target = dir_ / "page1.jpg";
  std::string error;
  ASSERT_TRUE(WriteJpegFile(*page, {75, 96}, target, &error)) << error;
  EXPECT_EQ(ReadFile(target), *EncodeJpeg(PixelsOf(*page), {75, 96}));

  // A bitmap without pixels gives an empty file.
  auto empty = draw::Bitmap::Create(0, 5);
  ASSERT_TRUE(WriteJpegFile(*empty, {75, 96}, target));
  EXPECT_TRUE(std::filesystem::exists(target));
  EXPECT_EQ(std::filesystem::file_size(target), 0u);

  // The parent folder does not exist, so opening the target fails, and the message must end with
  // the file name and the system's reason.
  EXPECT_FALSE(WriteJpegFile(*page, {75, 96}, dir_ / "missing" / "page.jpg", &error));
  EXPECT_TRUE(error.ends_with("page.jpg: No such file or directory")) << error;
}

TEST_F(JpegFileTest, EncoderFailureLeavesNoFile) {
  // Wider than the format allows: the encoder itself refuses it.
  const int width = 70000;
  Bytes row(size_t(width) * 4, 0x80);
  const BgrxPixels pixels{row.data(), width, 1, ptrdiff_t(row.size())};
  const std::filesystem::path target = dir_ / "page1.jpg";
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::string error;
    EXPECT_FALSE(EncodeJpeg(pixels, {75, 96}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(WriteJpegFile(pixels, {75, 96}, target, &error));
    EXPECT_FALSE(std::filesystem::exists(target));
  }
  // The writer is still fine afterwards.
  auto page = Filled(8, 8, draw::kWhite);
  EXPECT_TRUE(WriteJpegFile(*page, {75, 96}, target));
}

}  // namespace
}  // namespace quarvel::output
