#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <span>
#include <string>
#include <vector>

#include <unistd.h>

#include "codecs/jbig2_decoder.h"

namespace quarvel::codecs {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fs::path DataPath(const char* name) { return fs::path(QUARVEL_TEST_DATA_DIR) / "codecs" / name; }

std::span<const uint8_t> Bytes(const std::vector<uint8_t>& v) { return {v.data(), v.size()}; }

// A binary PBM (P4): the same packing as ours, 1 black, rows padded to
// whole bytes. False when the file is no such image.
bool ReadPbm(const std::vector<uint8_t>& file, Jbig2Image& image) {
  std::string text(file.begin(), file.end());
  std::istringstream in(text);
  std::string magic;
  int width = 0, height = 0;
  if (!(in >> magic >> width >> height) || magic != "P4" || width <= 0 || height <= 0)
    return false;
  in.get();  // the one whitespace byte before the samples
  const size_t offset = size_t(in.tellg());
  const size_t bytes = size_t(width + 7) / 8 * size_t(height);
  if (file.size() < offset + bytes)
    return false;
  image.Width = width;
  image.Height = height;
  image.Bits.assign(file.begin() + long(offset), file.begin() + long(offset + bytes));
  // Padding bits are not part of the image.
  const size_t rowBytes = size_t(width + 7) / 8;
  if (width % 8)
    for (size_t row = 0; row < size_t(height); ++row)
      image.Bits[row * rowBytes + rowBytes - 1] &= uint8_t(0xFF00 >> (width % 8));
  return true;
}

// Where two pages of the same size differ: the first differing byte, or -1.
long FirstDifference(const Jbig2Image& a, const Jbig2Image& b) {
  for (size_t i = 0; i < std::min(a.Bits.size(), b.Bits.size()); ++i)
    if (a.Bits[i] != b.Bits[i])
      return long(i);
  return a.Bits.size() == b.Bits.size() ? -1 : long(std::min(a.Bits.size(), b.Bits.size()));
}

// The streams of scripts/make_jbig2_fixtures.py: each decodes, in jbig2dec
// as in us, to the bitmap the script drew.
TEST(Jbig2Decoder, DecodesCommittedStreamsLikeTheReferenceTool) {
  struct TCase {
    const char* Name;
    const char* Data;
    const char* Globals;
    const char* Expected;
  } cases[] = {
      {"MMR region inside the page", "jbig2_mmr.jb2", nullptr, "jbig2_mmr.pbm"},
      {"arithmetic region inside the page", "jbig2_generic.jb2", nullptr, "jbig2_generic.pbm"},
      {"text region of symbols in the globals", "jbig2_symbols.jb2", "jbig2_symbols.glob", "jbig2_symbols.pbm"},
  };
  for (const TCase& c : cases) {
    const std::vector<uint8_t> data = ReadFile(DataPath(c.Data));
    const std::vector<uint8_t> globals = c.Globals ? ReadFile(DataPath(c.Globals)) : std::vector<uint8_t>();
    Jbig2Image expected;
    ASSERT_TRUE(ReadPbm(ReadFile(DataPath(c.Expected)), expected)) << c.Name;
    ASSERT_FALSE(data.empty()) << c.Name;

    Jbig2Image image;
    std::string error;
    ASSERT_TRUE(DecodeJbig2(Bytes(data), Bytes(globals), image, &error)) << c.Name << ": " << error;
    EXPECT_EQ(image.Width, expected.Width) << c.Name;
    EXPECT_EQ(image.Height, expected.Height) << c.Name;
    EXPECT_EQ(FirstDifference(image, expected), -1) << c.Name;
    EXPECT_TRUE(image.Warning.empty()) << c.Name << ": " << image.Warning;
  }
}

// Segments built by hand: a header (number, flags, one byte of referred-to
// segments, page association, data length), then the data.
std::vector<uint8_t> Segment(uint32_t number, uint8_t type, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> out;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i)
      out.push_back(uint8_t(v >> (24 - 8 * i)));
  };
  u32(number);
  out.push_back(type);
  out.push_back(0);  // no referred-to segments
  out.push_back(1);  // page 1
  u32(uint32_t(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// A page information segment: width, height, resolutions, flags (bit 2
// the default pixel value), striping.
std::vector<uint8_t> PageInfo(uint32_t width, uint32_t height, bool black) {
  std::vector<uint8_t> body;
  for (uint32_t v : {width, height, 0u, 0u})
    for (int i = 0; i < 4; ++i)
      body.push_back(uint8_t(v >> (24 - 8 * i)));
  body.push_back(black ? 0x04 : 0x00);
  body.push_back(0);
  body.push_back(0);
  return Segment(0, 48, body);
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(Jbig2Decoder, PacksRowsAndClearsPaddingBits) {
  // A black page without regions: every pixel is the default, and the six
  // bits past the width of 10 in each row's second byte are cleared.
  for (bool endOfPage : {true, false}) {
    std::vector<uint8_t> data = PageInfo(10, 3, true);
    if (endOfPage)
      data = Concat(data, Segment(1, 49, {}));
    Jbig2Image image;
    std::string error;
    ASSERT_TRUE(DecodeJbig2(Bytes(data), {}, image, &error)) << endOfPage << ": " << error;
    EXPECT_EQ(image.Width, 10);
    EXPECT_EQ(image.Height, 3);
    EXPECT_EQ(image.Bits, std::vector<uint8_t>({0xFF, 0xC0, 0xFF, 0xC0, 0xFF, 0xC0})) << endOfPage;
  }
}

TEST(Jbig2Decoder, DamagedInputFailsOrGivesAWholePage) {
  const std::vector<uint8_t> generic = ReadFile(DataPath("jbig2_generic.jb2"));
  const std::vector<uint8_t> mmr = ReadFile(DataPath("jbig2_mmr.jb2"));
  const std::vector<uint8_t> symbols = ReadFile(DataPath("jbig2_symbols.jb2"));
  const std::vector<uint8_t> globals = ReadFile(DataPath("jbig2_symbols.glob"));
  ASSERT_FALSE(generic.empty() || mmr.empty() || symbols.empty() || globals.empty());
  auto flip = [](std::vector<uint8_t> bytes) {
    for (size_t i = bytes.size() / 2; i < bytes.size(); i += 7)
      bytes[i] ^= 0x5A;
    return bytes;
  };
  auto half = [](const std::vector<uint8_t>& bytes) {
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(bytes.size() / 2));
  };
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Data;
    std::vector<uint8_t> Globals;
    bool MustFail;
  } cases[] = {
      {"empty", {}, {}, true},
      {"text", {'n', 'o', ' ', 'j', 'b', 'i', 'g'}, {}, true},
      {"cut inside the page information", std::vector<uint8_t>(generic.begin(), generic.begin() + 20), {}, true},
      {"cut inside the region", half(generic), {}, false},
      {"region bytes flipped", flip(generic), {}, false},
      {"cut inside the MMR rows", half(mmr), {}, false},
      {"MMR bytes flipped", flip(mmr), {}, false},
      {"text region without its symbols", symbols, {}, false},
      {"globals cut short", symbols, half(globals), false},
      {"symbol dictionary bytes flipped", symbols, flip(globals), false},
      {"text region cut short", half(symbols), globals, false},
      {"globals given as the page", globals, {}, true},
      {"empty page, garbage globals", {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, true},
  };
  for (const TCase& c : cases) {
    Jbig2Image image;
    std::string error;
    const bool ok = DecodeJbig2(Bytes(c.Data), Bytes(c.Globals), image, &error);
    if (ok) {
      EXPECT_FALSE(c.MustFail) << c.Name;
      EXPECT_GT(image.Width, 0) << c.Name;
      EXPECT_EQ(image.Bits.size(), size_t(image.Width + 7) / 8 * size_t(image.Height)) << c.Name;
    } else {
      EXPECT_FALSE(error.empty()) << c.Name;
      EXPECT_TRUE(image.Bits.empty()) << c.Name;
    }
  }
}

TEST(Jbig2Decoder, RefusesPagesBeyondTheLimits) {
  struct TCase {
    const char* Name;
    uint32_t Width, Height;
    // Refused while decoding (the page bitmap is never allocated), rather
    // than by the pixel check on the finished page.
    bool RefusedByDecoder;
  } cases[] = {
      // 112 MB of page bitmap: within the decoder's memory, past the pixels.
      {"30000 square", 30000, 30000, false},
      // 819 MB: past the decoder's memory limit, so never allocated.
      {"65536 x 100000", 65536, 100000, true},
      // Sizes whose byte count overflows.
      {"200000 square", 200000, 200000, true},
      {"widest", 0xFFFFFFFFu, 16, true},
  };
  for (const TCase& c : cases) {
    const std::vector<uint8_t> data = Concat(PageInfo(c.Width, c.Height, false), Segment(1, 49, {}));
    Jbig2Image image;
    std::string error;
    EXPECT_FALSE(DecodeJbig2(Bytes(data), {}, image, &error)) << c.Name;
    EXPECT_FALSE(error.empty()) << c.Name;
    EXPECT_EQ(error.find("page is too large") == std::string::npos, c.RefusedByDecoder) << c.Name << ": " << error;
    EXPECT_TRUE(image.Bits.empty()) << c.Name;
  }
}

// Every JBIG2 image of the corpus, decoded by us and by jbig2dec's
// command-line tool, must agree pixel for pixel. The streams are pulled
// out of the PDFs with qpdf at test time; without the corpus or the tools
// the test is skipped.
TEST(Jbig2Decoder, AgreesWithTheReferenceToolOnTheCorpus) {
  const fs::path corpus = fs::path(QUARVEL_CORPUS_DIR) / "pdfjs";
  const fs::path script = fs::path(QUARVEL_TEST_DATA_DIR) / ".." / ".." / "scripts" / "extract_jbig2_streams.py";
  if (!fs::is_directory(corpus))
    GTEST_SKIP() << "no corpus at " << corpus;
  if (std::system("command -v qpdf >/dev/null 2>&1 && command -v jbig2dec >/dev/null 2>&1 && "
                  "command -v python3 >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "qpdf, jbig2dec or python3 is not installed";

  std::string pattern = (fs::temp_directory_path() / "jbig2-corpus-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  struct Cleanup {
    fs::path Dir;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(Dir, ec);
    }
  } cleanup{dir};

  const std::string extract = "python3 '" + script.string() + "' '" + dir.string() + "' '" + corpus.string() +
                              "'/*.pdf 2>'" + (dir / "extract.log").string() + "'";
  ASSERT_EQ(std::system(extract.c_str()), 0) << extract;
  std::ifstream manifest(dir / "manifest.tsv");
  ASSERT_TRUE(manifest) << "no manifest";

  int compared = 0, agreed = 0, bothFailed = 0;
  std::string line;
  while (std::getline(manifest, line)) {
    std::istringstream fields(line);
    std::string name, dataFile, globalsFile;
    std::getline(fields, name, '\t');
    std::getline(fields, dataFile, '\t');
    std::getline(fields, globalsFile, '\t');
    const fs::path reference = dir / (name + ".pbm");
    std::string command = "jbig2dec -q -e -t pbm -o '" + reference.string() + "' ";
    if (!globalsFile.empty())
      command += "'" + globalsFile + "' ";
    command += "'" + dataFile + "' >/dev/null 2>&1";
    const bool toolOk = std::system(command.c_str()) == 0 && fs::exists(reference);

    const std::vector<uint8_t> data = ReadFile(dataFile);
    const std::vector<uint8_t> globals = globalsFile.empty() ? std::vector<uint8_t>() : ReadFile(globalsFile);
    Jbig2Image ours;
    std::string error;
    const bool oursOk = DecodeJbig2(Bytes(data), Bytes(globals), ours, &error);
    ++compared;
    if (!toolOk) {
      EXPECT_FALSE(oursOk) << name << ": jbig2dec gave no page, we gave " << ours.Width << "x" << ours.Height;
      bothFailed += !oursOk;
      continue;
    }
    Jbig2Image expected;
    ASSERT_TRUE(ReadPbm(ReadFile(reference), expected)) << name;
    if (!oursOk) {
      ADD_FAILURE() << name << ": jbig2dec gave a page, we failed: " << error;
      continue;
    }
    const bool same =
        ours.Width == expected.Width && ours.Height == expected.Height && FirstDifference(ours, expected) == -1;
    EXPECT_TRUE(same) << name << ": " << ours.Width << "x" << ours.Height << " vs " << expected.Width << "x"
                      << expected.Height << ", first differing byte " << FirstDifference(ours, expected);
    agreed += same;
  }
  EXPECT_GT(compared, 0) << "the corpus has no JBIG2 image";
  std::printf("JBIG2 corpus: %d images, %d identical pages, %d refused by both\n", compared, agreed, bothFailed);
}

}  // namespace
}  // namespace quarvel::codecs
