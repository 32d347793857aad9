/*
 * Encodes small JPEG 2000 images in memory with OpenJPEG and checks how IsJpx, ReadJpxInfo and
 * DecodeJpx handle them. A test describes each component as a SourcePlane, whose Value function
 * serves twice: EncodeJpx calls it to fill the image, and the test calls it again for the expected
 * samples. The encoder's output reaches a MemoryWriter through three stream callbacks.
 * WithEnumeratedColorSpace and WithDeclaredSize then patch finished files to get headers the
 * encoder would not write for such small images, and further tests cut the bytes or replace them
 * with garbage.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include <openjpeg.h>

#include "codecs/jpx_decoder.h"

namespace quarvel::codecs {
namespace {

// Fixtures are encoded here with OpenJPEG's encoder, losslessly, so the
// decoded samples can be compared exactly.

struct SourcePlane {
  int Prec = 8;
  // When set, Value returns numbers around zero, -128 to 127 at 8 bits.
  bool Signed = false;
  // Subsampling steps: a component has one sample for every Dx by Dy pixels, so Value sees smaller
  // coordinates than the image has.
  int Dx = 1, Dy = 1;
  bool Alpha = false;
  // The sample at component position (x, y).
  std::function<int(int, int)> Value;
};

// A growing file in memory. Pos may move back into bytes already written, so the file's length is
// Data.size(), not Pos.
struct MemoryWriter {
  std::vector<uint8_t> Data;
  size_t Pos = 0;
};

// Overwrites where Pos lies inside the data and grows the vector only past its end. The JP2
// encoder relies on this: it goes back to fill in the codestream box's length once that is known.
OPJ_SIZE_T WriteBytes(void* buffer, OPJ_SIZE_T count, void* user) {
  auto* w = static_cast<MemoryWriter*>(user);
  if (w->Data.size() < w->Pos + count)
    w->Data.resize(w->Pos + count);
  std::memcpy(w->Data.data() + w->Pos, buffer, count);
  w->Pos += count;
  return count;
}

// Skipping past the end fills the gap with zeros, which a later write can replace. Returning count
// reports the whole skip as done.
OPJ_OFF_T SkipWritten(OPJ_OFF_T count, void* user) {
  auto* w = static_cast<MemoryWriter*>(user);
  w->Pos = size_t(OPJ_OFF_T(w->Pos) + count);
  if (w->Data.size() < w->Pos)
    w->Data.resize(w->Pos);
  return count;
}

// The offset counts from the start of the file, unlike the relative one in SkipWritten.
OPJ_BOOL SeekWritten(OPJ_OFF_T offset, void* user) {
  auto* w = static_cast<MemoryWriter*>(user);
  w->Pos = size_t(offset);
  if (w->Data.size() < w->Pos)
    w->Data.resize(w->Pos);
  return OPJ_TRUE;
}

// Returns an empty vector, with a test failure already recorded, when encoding fails. The
// resolutions argument counts the full size too, so 3 means full, half and quarter size.
std::vector<uint8_t> EncodeJpx(OPJ_CODEC_FORMAT format, int width, int height, const std::vector<SourcePlane>& planes,
                               OPJ_COLOR_SPACE space, int resolutions = 3) {
  std::vector<opj_image_cmptparm_t> params(planes.size());
  for (size_t i = 0; i < planes.size(); ++i) {
    opj_image_cmptparm_t& p = params[i];
    std::memset(&p, 0, sizeof p);
    p.dx = OPJ_UINT32(planes[i].Dx);
    p.dy = OPJ_UINT32(planes[i].Dy);
    // Rounding up keeps a sample for a partly covered edge: 33 pixels at step 2 need 17 samples.
    p.w = OPJ_UINT32((width + planes[i].Dx - 1) / planes[i].Dx);
    p.h = OPJ_UINT32((height + planes[i].Dy - 1) / planes[i].Dy);
    p.prec = OPJ_UINT32(planes[i].Prec);
    p.sgnd = planes[i].Signed ? 1 : 0;
  }
  opj_image_t* image = opj_image_create(OPJ_UINT32(planes.size()), params.data(), space);
  // ASSERT_NE needs a function returning void, so the failure is recorded here and the return is
  // written out.
  EXPECT_NE(image, nullptr);
  if (!image)
    return {};
  // opj_image_create receives only the components' geometry; the extent of the whole image has to
  // be set separately.
  image->x0 = 0;
  image->y0 = 0;
  image->x1 = OPJ_UINT32(width);
  image->y1 = OPJ_UINT32(height);
  for (size_t i = 0; i < planes.size(); ++i) {
    opj_image_comp_t& comp = image->comps[i];
    // This flag makes the JP2 encoder describe the component as opacity in a channel definition
    // box.
    comp.alpha = planes[i].Alpha ? 1 : 0;
    for (OPJ_UINT32 y = 0; y < comp.h; ++y)
      for (OPJ_UINT32 x = 0; x < comp.w; ++x)
        comp.data[y * comp.w + x] = planes[i].Value(int(x), int(y));
  }

  opj_cparameters_t parameters;
  opj_set_default_encoder_parameters(&parameters);
  parameters.numresolution = resolutions;
  parameters.tcp_numlayers = 1;
  parameters.tcp_rates[0] = 0;  // lossless
  parameters.cp_disto_alloc = 1;
  bool sameSize = true;
  for (const SourcePlane& s : planes)
    sameSize = sameSize && s.Dx == 1 && s.Dy == 1;
  // The colour transform mixes the first three components sample by sample, so they must be equal
  // in size. In lossless mode it is reversible and does not disturb exact comparison.
  parameters.tcp_mct = planes.size() >= 3 && sameSize ? 1 : 0;

  opj_codec_t* codec = opj_create_compress(format);
  MemoryWriter writer;
  opj_stream_t* stream = opj_stream_create(1 << 16, OPJ_FALSE);
  // The null argument is the function that would free the user data. The writer lives on this
  // function's stack, so the stream must not free it.
  opj_stream_set_user_data(stream, &writer, nullptr);
  opj_stream_set_write_function(stream, WriteBytes);
  opj_stream_set_skip_function(stream, SkipWritten);
  opj_stream_set_seek_function(stream, SeekWritten);
  // The four steps have to run in this order, and && stops at the first that fails. Cleanup below
  // runs either way.
  const bool ok = opj_setup_encoder(codec, &parameters, image) && opj_start_compress(codec, image, stream) &&
                  opj_encode(codec, stream) && opj_end_compress(codec, stream);
  EXPECT_TRUE(ok);
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  return ok ? writer.Data : std::vector<uint8_t>();
}

// Sets the enumerated colour space of a JP2 file's colour box
// ("colr"; OpenJPEG's encoder writes only sRGB, grey and sYCC).
std::vector<uint8_t> WithEnumeratedColorSpace(std::vector<uint8_t> file, uint8_t enumcs) {
  // The array also holds a terminating zero, so the search ends at colr + 4 to match just the four
  // letters.
  const char colr[] = "colr";
  auto at = std::search(file.begin(), file.end(), colr, colr + 4);
  EXPECT_NE(at, file.end());
  // After the name come method, precedence and approximation, one byte each, then the four-byte
  // colour space, big-endian: 4 + 3 + 4 = 11 bytes. Method 1 means an enumerated space; with
  // another method those bytes mean something else, so the file is left as it is.
  if (at != file.end() && file.end() - at >= 11 && at[4] == 1) {
    at[7] = at[8] = at[9] = 0;
    at[10] = enumcs;
  }
  return file;
}

// Covers the common case of a full-size, opaque component. Tests set Dx, Dy and Alpha on the
// result when they need them.
SourcePlane Plane(std::function<int(int, int)> value, int prec = 8, bool sgnd = false) {
  SourcePlane s;
  s.Value = std::move(value);
  s.Prec = prec;
  s.Signed = sgnd;
  return s;
}

// Changes along both axes, so shifted or transposed samples show up, and stays within 8 bits: (40,
// 0) gives 280 % 256 = 24.
int Ramp(int x, int y) { return (x * 7 + y * 3) % 256; }

std::span<const uint8_t> Bytes(const std::vector<uint8_t>& v) { return {v.data(), v.size()}; }

// Each signature also appears cut short, the codestream's at 3 bytes and the JP2 box's at 7, to
// check that a partial match is refused.
TEST(JpxDecoder, RecognisesTheTwoSignatures) {
  struct TCase {
    std::vector<uint8_t> Data;
    bool Jpx;
  } cases[] = {
      {{0xFF, 0x4F, 0xFF, 0x51, 0x00}, true},
      {{0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A}, true},
      {{0xFF, 0x4F, 0xFF}, false},
      {{0xFF, 0xD8, 0xFF, 0xE0}, false},
      {{0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20}, false},
      {{}, false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(IsJpx(Bytes(c.Data)), c.Jpx) << c.Data.size();
}

TEST(JpxDecoder, DecodesFormatsColourSpacesAndPrecisions) {
  // Red varies only with x, green only with y and blue with both, so swapped channels or axes
  // cause mismatches.
  const auto grey = Plane(Ramp);
  const auto red = Plane([](int x, int) { return x * 5 % 256; });
  const auto green = Plane([](int, int y) { return y * 9 % 256; });
  const auto blue = Plane([](int x, int y) { return (x ^ y) & 255; });
  auto alphaPlane = Plane([](int x, int) { return x < 10 ? 0 : 255; });
  alphaPlane.Alpha = true;
  // 12 bits: the ramp spans 0..4095, so both ends and the middle occur.
  const auto deep = Plane([](int x, int y) { return std::min(4095, (x + y * 40) * 4095 / (39 + 29 * 40)); }, 12);
  // Climbs from -128 by one per pixel and stays at 127 from pixel 255 on, so the whole signed
  // range occurs.
  const auto signedPlane = Plane([](int x, int y) { return std::clamp((x + y * 40) - 128, -128, 127); }, 8, true);

  struct TCase {
    const char* Name;
    OPJ_CODEC_FORMAT Format;
    OPJ_COLOR_SPACE Space;
    std::vector<SourcePlane> Planes;
    // A bare codestream has no colour box, so kUnknown is expected even with three components.
    JpxColorSpace Expected;
    bool HasAlpha;
    // The expected 8-bit output sample of component c for a raw value.
    std::function<int(int raw)> Scale;
  } cases[] = {
      {"codestream grey", OPJ_CODEC_J2K, OPJ_CLRSPC_UNSPECIFIED, {grey}, JpxColorSpace::kUnknown, false, nullptr},
      {"JP2 grey", OPJ_CODEC_JP2, OPJ_CLRSPC_GRAY, {grey}, JpxColorSpace::kGray, false, nullptr},
      {"JP2 RGB", OPJ_CODEC_JP2, OPJ_CLRSPC_SRGB, {red, green, blue}, JpxColorSpace::kRGB, false, nullptr},
      {"codestream RGB", OPJ_CODEC_J2K, OPJ_CLRSPC_UNSPECIFIED, {red, green, blue}, JpxColorSpace::kUnknown, false,
       nullptr},
      {"JP2 CMYK", OPJ_CODEC_JP2, OPJ_CLRSPC_CMYK, {red, green, blue, grey}, JpxColorSpace::kCMYK, false, nullptr},
      {"JP2 grey with alpha", OPJ_CODEC_JP2, OPJ_CLRSPC_GRAY, {grey, alphaPlane}, JpxColorSpace::kGray, true,
       nullptr},
      {"JP2 RGB with alpha", OPJ_CODEC_JP2, OPJ_CLRSPC_SRGB, {red, green, blue, alphaPlane}, JpxColorSpace::kRGB, true,
       nullptr},
      {"12 bits", OPJ_CODEC_J2K, OPJ_CLRSPC_UNSPECIFIED, {deep}, JpxColorSpace::kUnknown, false,
       [](int raw) { return int(int64_t(raw) * 255 / 4095); }},
      {"signed 8 bits", OPJ_CODEC_JP2, OPJ_CLRSPC_GRAY, {signedPlane}, JpxColorSpace::kGray, false,
       [](int raw) { return raw + 128; }},
  };
  const int width = 40, height = 30;
  for (const TCase& c : cases) {
    std::vector<uint8_t> file = EncodeJpx(c.Format, width, height, c.Planes, c.Space);
    ASSERT_FALSE(file.empty()) << c.Name;
    // The encoder leaves no CMYK value in the colour box, so 12, the enumerated value for CMYK, is
    // patched in.
    if (c.Space == OPJ_CLRSPC_CMYK)
      file = WithEnumeratedColorSpace(file, 12);
    ASSERT_TRUE(IsJpx(Bytes(file))) << c.Name;

    JpxInfo info;
    std::string error;
    ASSERT_TRUE(ReadJpxInfo(Bytes(file), info, &error)) << c.Name << ": " << error;
    EXPECT_EQ(info.Width, width) << c.Name;
    EXPECT_EQ(info.Height, height) << c.Name;
    EXPECT_EQ(info.Components, int(c.Planes.size())) << c.Name;
    EXPECT_EQ(info.ColorSpace, c.Expected) << c.Name;
    // Levels counts resolutions including the full size, matching EncodeJpx's default of 3.
    EXPECT_EQ(info.Levels, 3) << c.Name;

    JpxImage image;
    ASSERT_TRUE(DecodeJpx(Bytes(file), 0, image, &error)) << c.Name << ": " << error;
    ASSERT_EQ(image.Width, width) << c.Name;
    ASSERT_EQ(image.Height, height) << c.Name;
    // An alpha plane counts as a component and stays interleaved with the colours; HasAlpha only
    // marks its presence.
    ASSERT_EQ(image.Components, int(c.Planes.size())) << c.Name;
    EXPECT_EQ(image.HasAlpha, c.HasAlpha) << c.Name;
    EXPECT_EQ(image.ColorSpace, c.Expected) << c.Name;
    ASSERT_EQ(image.Samples.size(), size_t(width) * height * c.Planes.size()) << c.Name;
    int mismatches = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        for (size_t k = 0; k < c.Planes.size(); ++k) {
          const int raw = c.Planes[k].Value(x, y);
          const int want = c.Scale ? c.Scale(raw) : raw;
          // The counter moves only on a mismatch, and just the first five are printed, so a broken
          // decoder does not flood the log with thousands of samples.
          if (image.Samples[(size_t(y) * width + x) * c.Planes.size() + k] != want && mismatches++ < 5)
            ADD_FAILURE() << c.Name << " at " << x << "," << y << " component " << k << ": "
                          << int(image.Samples[(size_t(y) * width + x) * c.Planes.size() + k]) << " want " << want;
        }
      }
    }
  }
}

// Dividing by 4096 instead of 4095 would show the fault this looks for: 4095 * 255 / 4096
// truncates to 254. The one-bit file needs 1 to become 255.
TEST(JpxDecoder, ScalingReachesBothEnds) {
  // 12-bit 4095 is white, signed -128 is black: the ends of the range must
  // map to the ends of 8 bits, not one step short.
  const std::vector<uint8_t> deep =
      EncodeJpx(OPJ_CODEC_J2K, 8, 8, {Plane([](int x, int) { return x < 4 ? 0 : 4095; }, 12)}, OPJ_CLRSPC_UNSPECIFIED);
  const std::vector<uint8_t> sgnd = EncodeJpx(
      OPJ_CODEC_J2K, 8, 8, {Plane([](int x, int) { return x < 4 ? -128 : 127; }, 8, true)}, OPJ_CLRSPC_UNSPECIFIED);
  const std::vector<uint8_t> one =
      EncodeJpx(OPJ_CODEC_J2K, 8, 8, {Plane([](int x, int) { return x < 4 ? 0 : 1; }, 1)}, OPJ_CLRSPC_UNSPECIFIED);
  for (const auto* file : {&deep, &sgnd, &one}) {
    JpxImage image;
    ASSERT_TRUE(DecodeJpx(Bytes(*file), 0, image));
    ASSERT_EQ(image.Samples.size(), 64u);
    // Samples 0 and 7 are the two ends of the first row, one from the low half and one from the
    // high half.
    EXPECT_EQ(image.Samples[0], 0);
    EXPECT_EQ(image.Samples[7], 255);
  }
}

// Rounds to the nearest integer before clamping, so 118.88 becomes 119 and -7.3 becomes 0.
int Clamp255(double v) { return std::clamp(int(std::lround(v)), 0, 255); }

// Chroma at half resolution: each chroma sample covers two by two pixels,
// and the result is RGB whether the file says sYCC or names no colour space.
TEST(JpxDecoder, UpsamplesAndConvertsSubsampledYcc) {
  const int width = 33, height = 17;  // odd, so the last chroma column and row are half used
  auto luma = Plane([](int x, int y) { return 60 + (x * 3 + y) % 120; });
  auto cb = Plane([](int x, int) { return 90 + x * 4; });
  auto cr = Plane([](int, int y) { return 170 - y * 5; });
  cb.Dx = cb.Dy = cr.Dx = cr.Dy = 2;
  for (auto [format, space] : {std::pair{OPJ_CODEC_JP2, OPJ_CLRSPC_SYCC}, {OPJ_CODEC_J2K, OPJ_CLRSPC_UNSPECIFIED}}) {
    const std::vector<uint8_t> file = EncodeJpx(format, width, height, {luma, cb, cr}, space);
    ASSERT_FALSE(file.empty());
    JpxImage image;
    std::string error;
    ASSERT_TRUE(DecodeJpx(Bytes(file), 0, image, &error)) << error;
    ASSERT_EQ(image.Width, width);
    ASSERT_EQ(image.Height, height);
    ASSERT_EQ(image.Components, 3);
    EXPECT_EQ(image.ColorSpace, JpxColorSpace::kRGB);
    int mismatches = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Halving the coordinates repeats each chroma sample without interpolation. At (0, 0) Y is
        // 60, Cb 90 - 128 = -38 and Cr 170 - 128 = 42, which gives red 119, green 43 and blue
        // -7.3, clamped to 0.
        const double Y = luma.Value(x, y), Cb = cb.Value(x / 2, y / 2) - 128.0, Cr = cr.Value(x / 2, y / 2) - 128.0;
        const int want[3] = {Clamp255(Y + 1.402 * Cr), Clamp255(Y - 0.34414 * Cb - 0.71414 * Cr),
                             Clamp255(Y + 1.772 * Cb)};
        for (int c = 0; c < 3; ++c) {
          const int got = image.Samples[(size_t(y) * width + x) * 3 + c];
          // One step of difference is allowed for the decoder's own rounding.
          if (std::abs(got - want[c]) > 1 && mismatches++ < 5)
            ADD_FAILURE() << format << " at " << x << "," << y << " channel " << c << ": " << got << " want "
                          << want[c];
        }
      }
    }
  }
}

// Each reduction halves both sides, rounding up: 130 x 66 becomes 65 x 33, 33 x 17, then 17 x 9.
// With four levels the last step is 3, so 9 acts as 3, and -1 acts as 0.
TEST(JpxDecoder, ReducesResolutionClampedToTheLevels) {
  // Flat 32-pixel blocks keep their values at every resolution.
  auto blocks = [](int x, int y) { return ((x / 32) + (y / 32) * 5) * 40 % 256; };
  const std::vector<uint8_t> file = EncodeJpx(OPJ_CODEC_JP2, 130, 66, {Plane(blocks)}, OPJ_CLRSPC_GRAY, 4);
  JpxInfo info;
  ASSERT_TRUE(ReadJpxInfo(Bytes(file), info));
  EXPECT_EQ(info.Levels, 4);
  struct TCase {
    // Scale is two to the power of the reduction really applied, so the row for 9 has 8.
    int Reduce, Width, Height, Scale;
  } cases[] = {
      {0, 130, 66, 1}, {1, 65, 33, 2}, {2, 33, 17, 4}, {3, 17, 9, 8}, {9, 17, 9, 8}, {-1, 130, 66, 1},
  };
  for (const TCase& c : cases) {
    JpxImage image;
    std::string error;
    ASSERT_TRUE(DecodeJpx(Bytes(file), c.Reduce, image, &error)) << c.Reduce << ": " << error;
    EXPECT_EQ(image.Width, c.Width) << c.Reduce;
    EXPECT_EQ(image.Height, c.Height) << c.Reduce;
    ASSERT_EQ(image.Samples.size(), size_t(image.Width) * image.Height) << c.Reduce;
    // Block centres, away from the blur at block edges.
    for (int by = 0; by < 2; ++by) {
      // Four blocks cover 128 of the 130 columns; the two-pixel strip at the right is left out.
      for (int bx = 0; bx < 4; ++bx) {
        // Block 3 has its centre at 3 * 32 + 16 = 112, which is column 14 of 17 at scale 8.
        const int x = (bx * 32 + 16) / c.Scale, y = (by * 32 + 16) / c.Scale;
        EXPECT_NEAR(image.Samples[size_t(y) * image.Width + x], blocks(bx * 32 + 16, by * 32 + 16), 12)
            << "reduce " << c.Reduce << " block " << bx << "," << by;
      }
    }
  }
}

TEST(JpxDecoder, RefusesDamagedData) {
  const std::vector<uint8_t> good = EncodeJpx(OPJ_CODEC_J2K, 16, 16, {Plane(Ramp)}, OPJ_CLRSPC_UNSPECIFIED);
  const std::vector<uint8_t> goodJp2 = EncodeJpx(OPJ_CODEC_JP2, 16, 16, {Plane(Ramp)}, OPJ_CLRSPC_GRAY);
  // The first 12 bytes are the complete signature box and resize only fills what follows, so the
  // data passes as JP2 and must fail in parsing. The codestream case keeps its four opening bytes
  // for the same reason.
  std::vector<uint8_t> jp2Garbage(goodJp2.begin(), goodJp2.begin() + 12);
  jp2Garbage.resize(200, 0x55);
  std::vector<uint8_t> codestreamGarbage = {0xFF, 0x4F, 0xFF, 0x51};
  codestreamGarbage.resize(200, 0xAA);
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Data;
  } cases[] = {
      {"empty", {}},
      {"no signature", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
      {"codestream cut inside the header", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
      {"codestream start then garbage", codestreamGarbage},
      {"JP2 signature then garbage", jp2Garbage},
  };
  for (const TCase& c : cases) {
    JpxInfo info;
    std::string error;
    EXPECT_FALSE(ReadJpxInfo(Bytes(c.Data), info, &error)) << c.Name;
    EXPECT_FALSE(error.empty()) << c.Name;
    JpxImage image;
    // Without this, the message from ReadJpxInfo would hide a DecodeJpx that fails silently.
    error.clear();
    EXPECT_FALSE(DecodeJpx(Bytes(c.Data), 0, image, &error)) << c.Name;
    EXPECT_FALSE(error.empty()) << c.Name;
    EXPECT_TRUE(image.Samples.empty()) << c.Name;
  }
}

TEST(JpxDecoder, TruncatedBodyNeverReadsPastTheData) {
  const std::vector<uint8_t> file = EncodeJpx(OPJ_CODEC_JP2, 64, 64, {Plane(Ramp), Plane(Ramp), Plane(Ramp)},
                                              OPJ_CLRSPC_SRGB, 4);
  for (size_t keep : {file.size() / 3, file.size() * 2 / 3, file.size() - 3}) {
    // A separate vector of just the kept bytes, so a read past the end leaves its allocation
    // instead of landing in the rest of the file.
    const std::vector<uint8_t> cut(file.begin(), file.begin() + long(keep));
    JpxImage image;
    std::string error;
    // OpenJPEG may give what it decoded or give up; a result must be whole.
    if (DecodeJpx(Bytes(cut), 0, image, &error)) {
      EXPECT_EQ(image.Width, 64) << keep;
      EXPECT_EQ(image.Samples.size(), size_t(64) * 64 * 3) << keep;
    } else {
      EXPECT_FALSE(error.empty()) << keep;
    }
  }
}

// Rewrites the image and tile size of a codestream's SIZ marker, which
// follows the start marker: FF 4F, FF 51, Lsiz, Rsiz, Xsiz, Ysiz, XOsiz,
// YOsiz, XTsiz, YTsiz.
std::vector<uint8_t> WithDeclaredSize(std::vector<uint8_t> file, uint32_t width, uint32_t height) {
  // Writes big-endian, highest byte first: 60000 is 0xEA60 and becomes 00 00 EA 60.
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      file[at + i] = uint8_t(v >> (24 - 8 * i));
  };
  // Two markers, Lsiz and Rsiz take two bytes each, which puts Xsiz at 8. The offsets hold for a
  // bare codestream only, since a JP2 file has boxes in front.
  put(8, width);
  put(12, height);
  // The tile grows with the image, so the file still declares a single tile.
  put(24, width);
  put(28, height);
  return file;
}

TEST(JpxDecoder, RefusesHugeDeclaredSizesBeforeDecoding) {
  const std::vector<uint8_t> small = EncodeJpx(OPJ_CODEC_J2K, 8, 8, {Plane(Ramp)}, OPJ_CLRSPC_UNSPECIFIED);
  // Within the pixel limit, but six full-size components are more samples
  // than any real image carries.
  std::vector<SourcePlane> six(6, Plane(Ramp));
  const std::vector<uint8_t> many = EncodeJpx(OPJ_CODEC_J2K, 8, 8, six, OPJ_CLRSPC_UNSPECIFIED);
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Data;
    // 60000 squared is 3.6 billion pixels. 16384 squared is about 268 million, and six components
    // make that 1.6 billion samples, so each row meets a different limit.
    int Width, Height;
    const char* Reason;
  } cases[] = {
      {"60000 square", WithDeclaredSize(small, 60000, 60000), 60000, 60000, "too large"},
      {"six components of 16384 square", WithDeclaredSize(many, 16384, 16384), 16384, 16384, "too many samples"},
  };
  for (const TCase& c : cases) {
    JpxInfo info;
    std::string error;
    // Reading the header must still succeed and report the claimed size; only decoding is refused.
    ASSERT_TRUE(ReadJpxInfo(Bytes(c.Data), info, &error)) << c.Name << ": " << error;
    EXPECT_EQ(info.Width, c.Width) << c.Name;
    EXPECT_EQ(info.Height, c.Height) << c.Name;
    JpxImage image;
    EXPECT_FALSE(DecodeJpx(Bytes(c.Data), 0, image, &error)) << c.Name;
    // Matching the reason shows which limit stopped the decode, which a plain failure would not.
    EXPECT_NE(error.find(c.Reason), std::string::npos) << c.Name << ": " << error;
  }
}

}  // namespace
}  // namespace quarvel::codecs
