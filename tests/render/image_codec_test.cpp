// Images behind the image codecs, end to end: the coded fixtures of the
// codec tests drawn one sample per pixel and compared with their expected
// bitmaps, with the decode parameters and Decode arrays that change them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "render_fixture.h"

namespace quarvel::render {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A P4 bitmap: 1 is black.
struct Pbm {
  int Width = 0, Height = 0;
  std::string Bits;
  bool Black(int x, int y) const {
    const size_t stride = (Width + 7) / 8;
    return (static_cast<uint8_t>(Bits[y * stride + x / 8]) >> (7 - x % 8)) & 1;
  }
};

Pbm ReadPbm(const fs::path& path) {
  const std::string data = ReadFile(path);
  Pbm pbm;
  size_t at = 0;
  auto next = [&] {
    while (at < data.size() && isspace(static_cast<unsigned char>(data[at]))) ++at;
    const size_t start = at;
    while (at < data.size() && !isspace(static_cast<unsigned char>(data[at]))) ++at;
    return data.substr(start, at - start);
  };
  if (next() != "P4") return pbm;
  pbm.Width = std::stoi(next());
  pbm.Height = std::stoi(next());
  pbm.Bits = data.substr(at + 1);
  return pbm;
}

fs::path Data(const char* folder, const char* name) { return fs::path(QUARVEL_TEST_DATA_DIR) / folder / name; }

class ImageCodecTest : public RenderFixture {
 protected:
  // Draws the image over the whole page, one sample per pixel, and counts
  // the pixels whose black or white differs from expected (inverted: the
  // other way round).
  int Mismatches(const std::string& dict, const std::string& data, const Pbm& expected, bool inverted = false) {
    Width = expected.Width;
    Height = expected.Height;
    Render("q " + std::to_string(Width) + " 0 0 " + std::to_string(Height) + " 0 0 cm /Im Do Q",
           "<< /XObject << /Im 5 0 R >> >>",
           {StreamObject("/Type /XObject /Subtype /Image /Width " + std::to_string(Width) + " /Height " +
                             std::to_string(Height) + " " + dict,
                         data)});
    EXPECT_EQ(Error, "");
    int wrong = 0;
    for (int y = 0; y < Height; ++y) {
      for (int x = 0; x < Width; ++x) {
        const bool black = At(x, Height - 1 - y).R < 128;
        if (black != (expected.Black(x, y) != inverted)) ++wrong;
      }
    }
    return wrong;
  }
};

TEST_F(ImageCodecTest, CCITTImagesDrawPixelForPixel) {
  const Pbm text = ReadPbm(Data("ccitt", "text.pbm"));
  ASSERT_EQ(text.Width, 300);
  const std::string gray = "/BitsPerComponent 1 /ColorSpace /DeviceGray /Filter /CCITTFaxDecode ";
  struct Case {
    const char* file;
    std::string parms;
    bool inverted;
  };
  const std::vector<Case> cases = {
      {"text_g4.bin", "/DecodeParms << /K -1 /Columns 300 >>", false},
      {"text_g3_1d.bin", "/DecodeParms << /K 0 /Columns 300 >>", false},
      {"text_g3_2d.bin", "/DecodeParms << /K 4 /Columns 300 >>", false},
      {"text_g4_align.bin", "/DecodeParms << /K -1 /Columns 300 /EncodedByteAlign true >>", false},
      // BlackIs1 and an inverting Decode each swap black and white.
      {"text_g4.bin", "/DecodeParms << /K -1 /Columns 300 /BlackIs1 true >>", true},
      {"text_g4.bin", "/DecodeParms << /K -1 /Columns 300 >> /Decode [1 0]", true},
      {"text_g4.bin", "/DecodeParms << /K -1 /Columns 300 /BlackIs1 true >> /Decode [1 0]", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Mismatches(gray + c.parms, ReadFile(Data("ccitt", c.file)), text, c.inverted), 0) << c.file << " " << c.parms;
  }
}

TEST_F(ImageCodecTest, CCITTStencilPaintsItsBlackSamples) {
  const Pbm text = ReadPbm(Data("ccitt", "text.pbm"));
  // An image mask paints its 0 samples: with BlackIs1 false those are the
  // black ones.
  EXPECT_EQ(Mismatches("/ImageMask true /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 300 >>",
                       ReadFile(Data("ccitt", "text_g4.bin")), text),
            0);
}

TEST_F(ImageCodecTest, DamagedCodedDataLeavesTheErrorText) {
  Width = Height = 20;
  const std::vector<std::string> dicts = {
      "/BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /DCTDecode",
      "/BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /JPXDecode",
      "/BitsPerComponent 1 /ColorSpace /DeviceGray /Filter /JBIG2Decode",
  };
  for (const std::string& dict : dicts) {
    Render("q 20 0 0 20 0 0 cm /Im Do Q 0 g 0 0 5 5 re f", "<< /XObject << /Im 5 0 R >> >>",
           {StreamObject("/Type /XObject /Subtype /Image /Width 20 /Height 20 " + dict, "not coded data at all")});
    EXPECT_EQ(Error, "Error rendering image") << dict;
    EXPECT_EQ(At(2, 2), kBlack8) << dict;
  }
}

}  // namespace
}  // namespace quarvel::render
