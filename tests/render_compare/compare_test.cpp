// Our rendering of the vector test pages in pages/ against a reference
// rasteriser (mutool draw at the same resolution), pixel by pixel.
//
// The pages go through the engine the way Convert does (JPEG at 96 dots
// per inch, here at quality 100). Two renderers never agree on every edge
// pixel (anti-aliasing coverage, where a half-covered pixel goes, the ends
// of strokes) and JPEG blurs colour edges (chroma is kept at half
// resolution). So each pixel is compared with the colours the other image
// has within one pixel of its place, both ways round (a shape missing from
// either side still counts), and a page passes when
//   - the mean absolute difference per channel is at most
//     kMaxMeanDifference (out of 255): a colour that is off over an area
//     moves the mean, edge noise does not, and
//   - at most kMaxFarPixels of the pixels differ by more than
//     kFarDifference in some channel: a missing, misplaced (by more than a
//     pixel) or wrongly coloured shape, a wrong fill rule or clip shows up
//     as a block of such pixels.
// The reference is built without colour management and turns CMYK into
// RGB by the plain formula (1 - min(1, c + k) and so on); our engine is
// set to its plain conversion as well (gamma correction off), which agrees
// with it wherever black or the colour is zero. Pages listed in
// kAllowances differ for the reason stated there and are held to the
// limits given there; a page that the reference draws wrongly is compared
// with pdftoppm instead. Each page has its figures
// printed, and both images of every page stay in the build folder
// (render_compare/) for a look.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "tests/render_driver/driver_fixture.h"

namespace quarvel::render {
namespace {

namespace fs = std::filesystem;

constexpr double kMaxMeanDifference = 1.5;
constexpr int kFarDifference = 64;
constexpr double kMaxFarPixels = 0.0005;

// Pages that differ from the reference for a known reason, with the
// limits they are held to instead (a negative limit: not checked).
struct Allowance {
  const char* page;
  double maxMean;
  double maxFar;
  const char* reason;
  // "pdftoppm": the page is compared with pdftoppm's rendering instead.
  const char* reference = nullptr;
};
const Allowance kAllowances[] = {
    {"colours_lab", 6.0, kMaxFarPixels,
     "Lab colours go through the colour manager's fixed formula with the D65 white point; the reference "
     "converts them its own way, up to about 35 levels apart for strong greens"},
    {"shading_radial_cases", kMaxMeanDifference, 0.004,
     "where the start circle touches the end circle from inside, the extension past the end stops at a "
     "straight line through the touching point; the reference extends to a large but finite circle, whose "
     "edge bows up to 5 pixels away from that line at the cell's ends. The reference also leaves the edges of "
     "the extended cones unsmoothed, where ours are smoothed and the JPEG darkens them (saturated blue on white)"},
    {"shadings_cmyk", kMaxMeanDifference, 0.0015,
     "the reference paints shadings without anti-aliasing and leaves out the last pixel column at the right "
     "edge of mesh triangles; the JPEG's half-resolution colour darkens our smoothed edges of saturated blue "
     "and red against white. Together about 190 pixels along the edges of the cells"},
    {"shadings_rgb", kMaxMeanDifference, 0.0015,
     "the reference paints shadings without anti-aliasing and leaves out the last pixel column at the right "
     "edge of mesh triangles; the JPEG's half-resolution colour darkens our smoothed edges of saturated blue "
     "and red against white. Together about 190 pixels along the edges of the cells"},
    {"soft_masks_transfer", kMaxMeanDifference, kMaxFarPixels,
     "the reference ignores the transfer function (/TR) of soft masks and draws every cell as if it had none; "
     "this page is compared with pdftoppm, which applies it",
     "pdftoppm"},
    {"tiling", kMaxMeanDifference, 0.004,
     "a pattern fill is cut to its shape without anti-aliasing, so pixels along the shape's edge keep the "
     "cell colours the reference blends away"},
    {"tiling_spaced", 4.0, 0.006,
     "the small copies repeat every 6.67 pixels: the reference moves each one to whole pixels where they are "
     "drawn at their exact place, and the JPEG's half-resolution colour spreads their saturated red a pixel "
     "sideways; the few large copies agree like the tiling page"},
    {"tiling_uncoloured", kMaxMeanDifference, 0.002,
     "the cells are painted in saturated blue on white; the JPEG keeps colour at half resolution, which spreads "
     "the red channel of the triangles' edges a pixel further than in the reference"},
};

const Allowance* AllowanceOf(const std::string& page) {
  for (const Allowance& a : kAllowances)
    if (page == a.page) return &a;
  return nullptr;
}

// The engine of Convert, converting CMYK by the plain formula.
class ComparedEngine : public engine::TxPDF {
 public:
  ComparedEngine() { FGDIPlusSettings.UseGammaCorrection = false; }
};

const fs::path kPages = fs::path(QUARVEL_TEST_DATA_DIR).parent_path() / "render_compare" / "pages";
const fs::path kKeep = fs::path(QUARVEL_BUILD_DIR) / "render_compare";

bool HaveReference() { return std::system("command -v mutool >/dev/null 2>&1") == 0; }

// A binary PPM ("P6", maxval 255), as the reference writes it.
std::optional<test::DecodedImage> ReadPpm(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  test::DecodedImage image;
  in >> magic >> image.width >> image.height >> maxval;
  if (!in || magic != "P6" || maxval != 255 || image.width <= 0 || image.height <= 0) return std::nullopt;
  in.get();
  image.rgb.resize(size_t(image.width) * image.height * 3);
  in.read(reinterpret_cast<char*>(image.rgb.data()), std::streamsize(image.rgb.size()));
  if (!in) return std::nullopt;
  return image;
}

struct Difference {
  double mean = 0;  // per channel, 0..255
  double far = 0;   // share of pixels with a channel off by more than kFarDifference
};

// How far each pixel of a lies outside the range of colours that b has
// within one pixel of the same place, channel by channel. A pixel that
// mixes its neighbours (an anti-aliased edge, an edge drawn half a pixel
// elsewhere) lies inside that range; a colour that is wrong, or a shape
// that the other image lacks, lies outside it.
Difference CompareOneWay(const test::DecodedImage& a, const test::DecodedImage& b) {
  uint64_t sum = 0, far = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if (x + dx < 0 || x + dx >= b.width || y + dy < 0 || y + dy >= b.height) continue;
          const uint8_t* q = b.At(x + dx, y + dy);
          for (int c = 0; c < 3; ++c) {
            low[c] = std::min(low[c], int(q[c]));
            high[c] = std::max(high[c], int(q[c]));
          }
        }
      }
      const uint8_t* p = a.At(x, y);
      int worst = 0;
      for (int c = 0; c < 3; ++c) {
        const int outside = std::max({0, low[c] - int(p[c]), int(p[c]) - high[c]});
        worst = std::max(worst, outside);
        sum += uint64_t(outside);
      }
      if (worst > kFarDifference) ++far;
    }
  }
  const double pixels = double(a.width) * a.height;
  return {double(sum) / (pixels * 3), double(far) / pixels};
}

// Both ways round, so that a shape missing from either image counts.
Difference Compare(const test::DecodedImage& ours, const test::DecodedImage& reference) {
  const Difference there = CompareOneWay(ours, reference), back = CompareOneWay(reference, ours);
  return {std::max(there.mean, back.mean), std::max(there.far, back.far)};
}

std::vector<fs::path> Pages() {
  std::vector<fs::path> pages;
  for (const auto& e : fs::directory_iterator(kPages))
    if (e.path().extension() == ".pdf") pages.push_back(e.path());
  std::sort(pages.begin(), pages.end());
  return pages;
}

class RenderCompareTest : public test::ScratchDir {};

TEST_F(RenderCompareTest, VectorPagesMatchTheReference) {
  if (!HaveReference()) GTEST_SKIP() << "mutool is not installed";
  const std::vector<fs::path> pages = Pages();
  ASSERT_FALSE(pages.empty()) << kPages;
  for (const fs::path& page : pages) {
    SCOPED_TRACE(page.filename().string());
    const std::string stem = page.stem().string();
    const fs::path ours = dir_ / (stem + ".jpg");
    const fs::path reference = dir_ / (stem + ".ppm");

    ComparedEngine engine;
    const std::string source = page.string();
    ASSERT_EQ(engine.LoadFromFile(std::u16string(source.begin(), source.end()), u""), 1);
    engine.SetJPEGQuality(100);
    const std::string target = ours.string();
    ASSERT_EQ(engine.RenderPageToFile(96, 1, 1, std::u16string(target.begin(), target.end())), 1);
    EXPECT_EQ(engine.RenderErrorText(), u"");

    const Allowance* allowance = AllowanceOf(stem);
    const bool poppler = allowance != nullptr && allowance->reference != nullptr &&
                         std::string(allowance->reference) == "pdftoppm";
    if (poppler && std::system("command -v pdftoppm >/dev/null 2>&1") != 0) continue;
    const std::string command =
        poppler ? "pdftoppm -r 96 -singlefile '" + page.string() + "' '" + (dir_ / stem).string() + "' 2>/dev/null"
                : "mutool draw -q -r 96 -o '" + reference.string() + "' '" + page.string() + "' 1 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const std::optional<test::DecodedImage> a = test::DecodeJpeg(Read(stem + ".jpg"));
    const std::optional<test::DecodedImage> b = ReadPpm(reference);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->width, b->width);
    ASSERT_EQ(a->height, b->height);
    const Difference d = Compare(*a, *b);
    std::printf("%-18s mean difference %5.2f, pixels off by more than %d: %5.2f%%\n", stem.c_str(), d.mean,
                kFarDifference, d.far * 100);
    const double maxMean = allowance != nullptr ? allowance->maxMean : kMaxMeanDifference;
    const double maxFar = allowance != nullptr ? allowance->maxFar : kMaxFarPixels;
    if (allowance != nullptr) std::printf("%-18s allowed: %s\n", "", allowance->reason);
    if (maxMean >= 0) {
      EXPECT_LE(d.mean, maxMean);
    }
    if (maxFar >= 0) {
      EXPECT_LE(d.far, maxFar);
    }
    fs::create_directories(kKeep);
    fs::copy_file(ours, kKeep / ours.filename(), fs::copy_options::overwrite_existing);
    fs::copy_file(reference, kKeep / reference.filename(), fs::copy_options::overwrite_existing);
  }
}

}  // namespace
}  // namespace quarvel::render
