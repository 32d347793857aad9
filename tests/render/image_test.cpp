// Image XObjects and inline images as pixels: sample depths, Decode arrays,
// colour spaces, stencils, masks, the image cache and failures.
#include <gtest/gtest.h>

#include <zlib.h>

#include "render/image_render_service.h"
#include "render/image_samples.h"
#include "render_fixture.h"

namespace quarvel::render {
namespace {

std::string Hex(const std::vector<int>& bytes) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string out;
  for (int b : bytes) {
    out += kDigits[(b >> 4) & 15];
    out += kDigits[b & 15];
  }
  return out + ">";
}

// An image XObject whose data is written in hexadecimal.
std::string ImageObject(const std::string& dict, const std::vector<int>& bytes) {
  return StreamObject("/Type /XObject /Subtype /Image /Filter /ASCIIHexDecode " + dict, Hex(bytes));
}

// 0 1 1 0 in CMYK as the colour manager paints it.
constexpr Rgb8 kCMYKRed{237, 28, 0};

struct Probe {
  int x, y;
  Rgb8 color;
};

struct ImageCase {
  const char* name;
  // The image's dictionary entries and samples (object 5); further objects
  // follow as 6, 7, ...
  std::string dict;
  std::vector<int> samples;
  std::vector<Probe> probes;
  std::string before = "";  // content before the image is painted
  std::vector<std::string> extra = {};
};

class ImageTest : public RenderFixture {
 protected:
  void Check(const std::vector<ImageCase>& cases) {
    for (const ImageCase& c : cases) {
      std::vector<std::string> objects = {ImageObject(c.dict, c.samples)};
      objects.insert(objects.end(), c.extra.begin(), c.extra.end());
      Render(c.before + " q 20 0 0 20 0 0 cm /Im Do Q", "<< /XObject << /Im 5 0 R >> >>", objects);
      EXPECT_EQ(Error, "") << c.name;
      for (const Probe& p : c.probes) EXPECT_EQ(At(p.x, p.y), p.color) << c.name << " at " << p.x << "," << p.y;
    }
  }
};

// Pixel columns 0-9 show the left sample of a 2-wide image, 10-19 the
// right; rows likewise from the top.
TEST_F(ImageTest, SampleDepthsAndDecodeArrays) {
  const std::string gray = "/Width 2 /Height 1 /ColorSpace /DeviceGray ";
  Check({
      {"1-bit grey", gray + "/BitsPerComponent 1", {0x40}, {{5, 10, kBlack8}, {15, 10, kWhite8}}},
      {"1-bit grey inverted", gray + "/BitsPerComponent 1 /Decode [1 0]", {0x40}, {{5, 10, kWhite8}, {15, 10, kBlack8}}},
      {"2-bit grey", gray + "/BitsPerComponent 2", {0x70}, {{5, 10, {85, 85, 85}}, {15, 10, kWhite8}}},
      {"4-bit grey", gray + "/BitsPerComponent 4", {0x0F}, {{5, 10, kBlack8}, {15, 10, kWhite8}}},
      {"8-bit grey", gray + "/BitsPerComponent 8", {0x80, 0x00}, {{5, 10, {128, 128, 128}}, {15, 10, kBlack8}}},
      {"8-bit grey, Decode 0.5-1", gray + "/BitsPerComponent 8 /Decode [0.5 1]", {0x00, 0xFF},
       {{5, 10, {128, 128, 128}}, {15, 10, kWhite8}}},
      {"16-bit RGB takes the high byte", "/Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 16",
       {0xFF, 0x00, 0x00, 0xFF, 0x80, 0x7F}, {{10, 10, {255, 0, 128}}}},
      {"RGB Decode inverts", "/Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Decode [1 0 1 0 1 0]",
       {0xFF, 0x00, 0xFF}, {{10, 10, {0, 255, 0}}}},
      // CMYK samples go through the colour manager, as 0 1 1 0 k does.
      {"CMYK", "/Width 1 /Height 1 /ColorSpace /DeviceCMYK /BitsPerComponent 8", {0x00, 0xFF, 0xFF, 0x00},
       {{10, 10, kCMYKRed}}},
      {"2 rows", "/Width 1 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8", {0x00, 0xFF},
       {{10, 15, kBlack8}, {10, 5, kWhite8}}},
      // Data shorter than the image reads as zeros.
      {"short data", "/Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8", {0xFF, 0xFF, 0xFF},
       {{5, 15, kWhite8}, {5, 5, kWhite8}, {15, 5, kBlack8}}},
  });
}

TEST_F(ImageTest, IndexedSeparationAndLab) {
  const std::string palette = "/ColorSpace [/Indexed /DeviceRGB 1 <FF0000 00FF00>] /BitsPerComponent 8 ";
  Check({
      {"indexed", "/Width 2 /Height 1 " + palette, {0, 1}, {{5, 10, {255, 0, 0}}, {15, 10, {0, 255, 0}}}},
      // Indices past hival take hival's colour.
      {"past hival", "/Width 1 /Height 1 " + palette, {7}, {{10, 10, {0, 255, 0}}}},
      {"indexed 1-bit with Decode", "/Width 2 /Height 1 /ColorSpace [/Indexed /DeviceRGB 1 <FF0000 00FF00>] "
       "/BitsPerComponent 1 /Decode [1 0]", {0x40}, {{5, 10, {0, 255, 0}}, {15, 10, {255, 0, 0}}}},
      {"separation", "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace [/Separation /Spot /DeviceCMYK "
       "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 1 0] /N 1 >>]", {0x00, 0xFF},
       {{5, 10, kWhite8}, {15, 10, kCMYKRed}}},
      {"Lab white", "/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace [/Lab << /WhitePoint [0.9505 1 1.089] >>]",
       {0xFF, 0x80, 0x80}, {{10, 10, {255, 255, 254}}}},
  });
}

TEST_F(ImageTest, ColourKeysMakeMatchingSamplesTransparent) {
  const std::string under = "0 0 1 rg 0 0 20 20 re f";
  const Rgb8 blue{0, 0, 255};
  Check({
      {"indexed key", "/Width 2 /Height 1 /ColorSpace [/Indexed /DeviceRGB 3 <FF0000 00FF00 000000 FFFFFF>] "
       "/BitsPerComponent 8 /Mask [1 2]", {0, 2}, {{5, 10, {255, 0, 0}}, {15, 10, blue}}, under},
      // A reversed range counts as the range.
      {"reversed range", "/Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Mask [200 100]",
       {150, 50}, {{5, 10, blue}, {15, 10, {50, 50, 50}}}, under},
      {"1-bit grey black keyed", "/Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 1 /Mask [0 0]",
       {0x40}, {{5, 10, blue}, {15, 10, kWhite8}}, under},
      {"RGB key", "/Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Mask [0 10 250 255 0 10]",
       {0, 255, 0, 255, 0, 0}, {{5, 10, blue}, {15, 10, {255, 0, 0}}}, under},
  });
}

TEST_F(ImageTest, SoftAndExplicitMasks) {
  const std::string under = "0 0 1 rg 0 0 20 20 re f";
  const Rgb8 blue{0, 0, 255};
  const std::string red = "/Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 ";
  Check({
      // A 1 x 1 image under a 2 x 1 soft mask takes the mask's shape.
      {"soft mask", red + "/SMask 6 0 R", {255, 0, 0}, {{5, 10, blue}, {15, 10, {255, 0, 0}}}, under,
       {ImageObject("/Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", {0, 255})}},
      {"soft mask half", red + "/SMask 6 0 R", {255, 0, 0}, {{10, 10, {128, 0, 127}}}, under,
       {ImageObject("/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", {128})}},
      // An explicit mask shows the image where its samples are 0.
      {"explicit mask", red + "/Mask 6 0 R", {255, 0, 0}, {{5, 10, {255, 0, 0}}, {15, 10, blue}}, under,
       {ImageObject("/Width 2 /Height 1 /ImageMask true", {0x40})}},
      // SMask wins over Mask.
      {"both", red + "/SMask 6 0 R /Mask 7 0 R", {255, 0, 0}, {{5, 10, blue}, {15, 10, {255, 0, 0}}}, under,
       {ImageObject("/Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", {0, 255}),
        ImageObject("/Width 2 /Height 1 /ImageMask true", {0x00})}},
      // A mask that cannot be decoded leaves the image unmasked.
      {"broken mask", red + "/SMask 6 0 R", {255, 0, 0}, {{5, 10, {255, 0, 0}}}, under,
       {ImageObject("/Width 0 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", {0})}},
  });
}

TEST_F(ImageTest, StencilsPaintTheFillColour) {
  Check({
      {"default decode paints 0", "/Width 2 /Height 1 /ImageMask true", {0x40},
       {{5, 10, {255, 0, 0}}, {15, 10, kWhite8}}, "1 0 0 rg"},
      {"Decode [1 0] paints 1", "/Width 2 /Height 1 /ImageMask true /Decode [1 0]", {0x40},
       {{5, 10, kWhite8}, {15, 10, {255, 0, 0}}}, "1 0 0 rg"},
      // SMask and Mask of an image mask are not read.
      {"stencil ignores masks", "/Width 2 /Height 1 /ImageMask true /SMask 6 0 R", {0x40},
       {{5, 10, {0, 255, 0}}}, "0 1 0 rg",
       {ImageObject("/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", {0})}},
  });
  // The same (cached) stencil drawn twice takes each time's colour.
  Render("1 0 0 rg q 10 0 0 20 0 0 cm /Im Do Q 0 0 1 rg q 10 0 0 20 10 0 cm /Im Do Q",
         "<< /XObject << /Im 5 0 R >> >>", {ImageObject("/Width 1 /Height 1 /ImageMask true", {0x00})});
  EXPECT_EQ(At(5, 10), (Rgb8{255, 0, 0}));
  EXPECT_EQ(At(15, 10), (Rgb8{0, 0, 255}));
}

TEST_F(ImageTest, DecodesEachImageOnceAndSurvivesFailures) {
  auto service = std::make_unique<TPDFImageRenderService>();
  TPDFImageRenderService* images = service.get();
  Images = std::move(service);
  Render("q 10 0 0 10 0 0 cm /Im Do Q q 10 0 0 10 10 10 cm /Im Do Q", "<< /XObject << /Im 5 0 R >> >>",
         {ImageObject("/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", {0})});
  EXPECT_EQ(images->Decodes(), 1);
  EXPECT_EQ(At(5, 5), kBlack8);
  EXPECT_EQ(At(15, 15), kBlack8);

  // A failed image leaves the error text; the rest of the page is drawn.
  const std::vector<std::pair<const char*, std::string>> broken = {
      {"huge", "/Width 1000000 /Height 1000000 /ColorSpace /DeviceGray /BitsPerComponent 8"},
      {"no width", "/Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8"},
      {"odd depth", "/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 3"},
      {"pattern space", "/Width 1 /Height 1 /ColorSpace /Pattern /BitsPerComponent 8"},
      {"no colour space", "/Width 1 /Height 1 /BitsPerComponent 8"},
      {"CCITT of 8 bits", "/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 "
                          "/Filter [/ASCIIHexDecode /CCITTFaxDecode]"},
  };
  for (const auto& [name, dict] : broken) {
    Render("q 20 0 0 20 0 0 cm /Im Do Q 0 g 0 0 5 5 re f", "<< /XObject << /Im 5 0 R >> >>",
           {StreamObject("/Type /XObject /Subtype /Image " + dict, "")});
    EXPECT_EQ(Error, "Error rendering image") << name;
    EXPECT_EQ(At(2, 2), kBlack8) << name;
  }
}

// Images with many more samples than device pixels are reduced while they
// are decoded: a fine checkerboard comes out as its average.
TEST_F(ImageTest, LargeImagesAreAveragedDown) {
  std::vector<int> samples;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 25; ++x) samples.push_back(y % 2 == 0 ? 0xAA : 0x55);
  }
  Check({{"checkerboard", "/Width 200 /Height 200 /ColorSpace /DeviceGray /BitsPerComponent 1", samples,
          {{10, 10, {128, 128, 128}}}}});
}

std::string Deflated(const std::string& raw) {
  uLongf size = compressBound(raw.size());
  std::string packed(size, '\0');
  EXPECT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                     raw.size()),
            Z_OK);
  packed.resize(size);
  return packed;
}

TEST_F(ImageTest, FlateWithPredictor) {
  // Two rows of 2 grey samples with PNG Up prediction.
  const std::string packed = Deflated(std::string("\x02\x10\x20\x02\x10\x10", 6));
  Render("q 20 0 0 20 0 0 cm /Im Do Q", "<< /XObject << /Im 5 0 R >> >>",
         {StreamObject("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
                       "/BitsPerComponent 8 /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 2 >>",
                       packed)});
  EXPECT_EQ(Error, "");
  EXPECT_EQ(At(5, 15), (Rgb8{16, 16, 16}));
  EXPECT_EQ(At(15, 5), (Rgb8{48, 48, 48}));
}

// Rows of 1-bit samples summed a block of bits at a time reduce to the
// same bytes as the samples unpacked a byte each: widths that end inside
// a byte and inside a block, small and large factors (the two-byte read
// and the general one), last block rows short of the factor, and
// values where a 1 bit is darker, lighter or neither extreme.
TEST(BoxReducer, BitRowsReduceAsTheirSamplesDo) {
  uint32_t seed = 12345;
  const auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  for (const int width : {1, 7, 8, 9, 23, 64, 101}) {
    for (const int factor : {2, 3, 5, 8, 9, 17, 60}) {
      for (const auto& [zero, one] : {std::pair<int, int>{0, 255}, {255, 0}, {17, 200}}) {
        const int height = 7;
        const size_t rowBytes = (size_t(width) + 7) / 8;
        TPDFBoxReducer bytes(width, height, 1, factor), bits(width, height, 1, factor);
        for (int y = 0; y < height; ++y) {
          std::vector<uint8_t> packed(rowBytes), unpacked(static_cast<size_t>(width));
          for (uint8_t& b : packed) b = uint8_t(next());
          for (int x = 0; x < width; ++x) unpacked[x] = uint8_t((packed[x >> 3] >> (7 - (x & 7))) & 1 ? one : zero);
          const uint8_t* a = bytes.AddRow(y, unpacked.data());
          const uint8_t* b = bits.AddBitRow(y, packed.data(), uint8_t(zero), uint8_t(one));
          ASSERT_EQ(a == nullptr, b == nullptr) << width << " " << factor << " row " << y;
          if (a == nullptr) continue;
          for (int x = 0; x < bytes.OutWidth(); ++x) {
            ASSERT_EQ(a[x], b[x]) << "width " << width << " factor " << factor << " row " << y << " x " << x;
          }
        }
      }
    }
  }
}

// Every channel count (the ones with loops of their own and the others)
// averages each block, the short blocks at the right and bottom edges by
// their own area, rounding halves up.
TEST(BoxReducer, BlocksAverageToTheNearestValue) {
  uint32_t seed = 777;
  const auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 255; };
  for (const int channels : {1, 2, 3, 4, 5}) {
    for (const int factor : {2, 3, 7}) {
      const int width = 17, height = 10;
      std::vector<uint8_t> pixels(size_t(width) * height * channels);
      for (uint8_t& v : pixels) v = uint8_t(next());
      TPDFBoxReducer reducer(width, height, channels, factor);
      for (int y = 0; y < height; ++y) {
        const uint8_t* out = reducer.AddRow(y, pixels.data() + size_t(y) * width * channels);
        if (out == nullptr) continue;
        const int y0 = y / factor * factor;
        for (int ox = 0; ox < reducer.OutWidth(); ++ox) {
          for (int c = 0; c < channels; ++c) {
            uint32_t total = 0, area = 0;
            for (int yy = y0; yy <= y; ++yy) {
              for (int xx = ox * factor; xx < std::min(width, ox * factor + factor); ++xx, ++area) {
                total += pixels[(size_t(yy) * width + xx) * channels + c];
              }
            }
            ASSERT_EQ(out[ox * channels + c], (total + area / 2) / area)
                << channels << " channels, factor " << factor << ", row " << y << ", x " << ox;
          }
        }
      }
    }
  }
}

// Images and soft masks coded with Flate alone are inflated row by row
// while they are read; a predictor of 1, a one-filter array, and data that
// ends early (the missing row reads as 0) come out as whole-stream
// decoding gives them.
TEST_F(ImageTest, FlateOnlyImagesAndMasks) {
  struct Case {
    const char* name;
    std::string filter;
    std::string samples;
    Rgb8 topLeft, bottomLeft;
  } cases[] = {
      {"name", "/Filter /FlateDecode", std::string("\x10\x20\x30\x40", 4), {16, 16, 16}, {48, 48, 48}},
      {"array, Predictor 1", "/Filter [/Fl] /DecodeParms [<< /Predictor 1 >>]", std::string("\x10\x20\x30\x40", 4),
       {16, 16, 16}, {48, 48, 48}},
      {"one row short", "/Filter /FlateDecode", std::string("\x10\x20", 2), {16, 16, 16}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Render("1 0 0 rg 0 0 20 20 re f q 20 0 0 20 0 0 cm /Im Do Q", "<< /XObject << /Im 5 0 R >> >>",
           {StreamObject("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
                         "/BitsPerComponent 8 /SMask 6 0 R " + c.filter,
                         Deflated(c.samples)),
            StreamObject("/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray "
                         "/BitsPerComponent 8 /Filter /FlateDecode",
                         Deflated(std::string("\xFF\x00", 2)))});
    EXPECT_EQ(Error, "") << c.name;
    // The mask's right column keeps the red below.
    EXPECT_EQ(At(5, 15), c.topLeft) << c.name;
    EXPECT_EQ(At(5, 5), c.bottomLeft) << c.name;
    EXPECT_EQ(At(15, 5), (Rgb8{255, 0, 0})) << c.name;
  }
}

}  // namespace
}  // namespace quarvel::render
