// Damaged font programs: garbage, truncated and altered data never crash;
// sfnt sources then have no glyphs (or some), decoders are null (or find
// what FreeType still reads).
#include <gtest/gtest.h>

#include <random>

#include "pdf/fonts/font_program.h"
#include "tests/fonts/font_program_test_util.h"

namespace quarvel::pdf::fonts {
namespace {

using testing::Bytes;
using testing::ExpectWellFormed;
using testing::ReadFont;

// Feeds broken bytes to the sfnt, Type 1 and CFF loaders and walks whatever they return. Each test
// builds a buffer and hands it to Exercise, which loads it all three ways and queries the results.
// The garbage test also demands that no sfnt glyphs and no Type 1 decoder come out, while the
// truncation and alteration tests accept whatever loads as long as its outlines are well formed.
const char* const kFixtures[] = {
    "symbolic_30.ttf", "mac_10.ttf", "composite.ttf", "post_only.ttf", "collection.ttc",
    "cff_2000.otf",    "cff_2000.cff", "cid.cff",     "cid.otf",       "type1.pfb",
    "type1.pfa",       "type1_fontfile.bin", "type1_2000.pfa",
};

const char* const kSelectors[] = {"A", "B", "Aacute", "GID:0", "GID:1", "GID:3", "CID:65", "CID:100",
                                  "U+0041", "uni0042", "a12", "PS:quad", ".notdef", "space"};

// Loads the data every way and asks for every selector and the widths.
void Exercise(const TFontBytes& data) {
  // Index 1 reaches the second member of a collection; an index out of range falls back to member
  // 0, so single fonts load too.
  auto sfnt = TPDFTrueTypeRasterizer2::Load(data, 1);
  // Load gives an object even for data it refuses, so null is a failure here, unlike for the
  // decoders below.
  ASSERT_NE(sfnt, nullptr);
  sfnt->SetFlags(4);
  for (const char* selector : kSelectors)
    if (const TGlyphOutline* outline = sfnt->Outline(selector)) ExpectWellFormed(*outline);
  // Codes left without a name take the other width route: from 29 up, glyph code - 29.
  TEncodingNames encoding;
  encoding[65] = "A";
  encoding[66] = "quad";
  std::array<double, 256> widths{};
  sfnt->GetWidths(encoding, widths);
  sfnt->GetWidth(3);
  sfnt->HasCFFTable();
  std::unique_ptr<TPDFType1Decoder> decoders[] = {TPDFType1Decoder::LoadType1(data), TPDFType1Decoder::LoadCFF(data)};
  for (auto& decoder : decoders) {
    if (!decoder) continue;
    for (const char* selector : kSelectors)
      if (const TGlyphOutline* outline = decoder->Outline(selector)) ExpectWellFormed(*outline);
    decoder->GetEncoding(encoding);
  }
}

TEST(HostileFontPrograms, GarbageGivesNoGlyphs) {
  // The fixed seed repeats the same bytes on each run, so a failure can be reproduced.
  std::mt19937 random(1234);
  for (size_t size : {1u, 4u, 12u, 100u, 1000u, 5000u}) {
    for (int round = 0; round < 20; ++round) {
      std::vector<uint8_t> bytes(size);
      for (auto& b : bytes) b = static_cast<uint8_t>(random());
      TFontBytes data = Bytes(bytes);
      EXPECT_FALSE(TPDFTrueTypeRasterizer2::Load(data)->HasGlyphs());
      EXPECT_EQ(TPDFType1Decoder::LoadType1(data), nullptr);
      Exercise(data);
    }
  }
  // Headers of each kind with nothing after them.
  for (std::vector<uint8_t> bytes : std::vector<std::vector<uint8_t>>{
           {0, 1, 0, 0}, {'O', 'T', 'T', 'O'}, {'t', 't', 'c', 'f', 0, 1, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF},
           {0x80, 1, 0xFF, 0xFF, 0xFF, 0x7F}, {'%', '!', 'P', 'S', '-', 'A', 'd', 'o', 'b', 'e'}, {1, 0, 4, 4}}) {
    // Two of these headers announce far more than they hold: the collection a count of 0x7FFFFFFF,
    // the 0x80 segment that length in little-endian order.
    TFontBytes data = Bytes(bytes);
    EXPECT_FALSE(TPDFTrueTypeRasterizer2::Load(data)->HasGlyphs());
    EXPECT_EQ(TPDFType1Decoder::LoadType1(data), nullptr);
    Exercise(data);
  }
}

TEST(HostileFontPrograms, TruncatedDataNeverCrashes) {
  for (const char* name : kFixtures) {
    SCOPED_TRACE(name);
    TFontBytes whole = ReadFont(name);
    // Steps one byte at a time up to 64, where the headers lie, then by 13: 63, 64, 77, 90. Length
    // 0 is included, the full length is not.
    for (size_t length = 0; length < whole->size(); length += length < 64 ? 1 : 13) {
      Exercise(Bytes(std::vector<uint8_t>(whole->begin(), whole->begin() + static_cast<ptrdiff_t>(length))));
    }
  }
}

TEST(HostileFontPrograms, AlteredBytesNeverCrash) {
  std::mt19937 random(99);
  for (const char* name : kFixtures) {
    SCOPED_TRACE(name);
    TFontBytes whole = ReadFont(name);
    for (int round = 0; round < 150; ++round) {
      std::vector<uint8_t> bytes(whole->begin(), whole->end());
      int changes = 1 + static_cast<int>(random() % 4);
      for (int i = 0; i < changes; ++i) {
        // Positions may repeat, so a round alters at most four bytes, sometimes fewer.
        size_t at = random() % bytes.size();
        // 0xFF and 0 drive counts, lengths and offsets to their extremes, which random values
        // seldom reach.
        switch (random() % 3) {
          case 0: bytes[at] = static_cast<uint8_t>(random()); break;
          case 1: bytes[at] = 0xFF; break;
          default: bytes[at] = 0; break;
        }
      }
      Exercise(Bytes(std::move(bytes)));
    }
  }
}

}  // namespace
}  // namespace quarvel::pdf::fonts
