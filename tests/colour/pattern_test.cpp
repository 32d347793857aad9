// Patterns: axial shadings sampled into colour stops, tiling cells checked
// and handed to the tile renderer.
#include <gtest/gtest.h>

#include "platform/draw/image.h"

#include <algorithm>
#include <string>

#include "colour_fixture.h"
#include "render/pattern.h"

namespace quarvel::render {
namespace {

using namespace quarvel::pdf;

constexpr const char* kRedToBlue = "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] >>";

class PatternTest : public ColourFixture {
 protected:
  std::unique_ptr<TKexPattern> Populated(TPDFObject* source) {
    auto pattern = std::make_unique<TKexPattern>(&Manager, Access);
    pattern->Populate(source);
    return pattern;
  }
  // A shading used directly by the shading operator.
  std::unique_ptr<TKexPattern> Shading(std::string_view body) {
    return Populated(Parse("<< /ShadingType 2 /Coords [0 0 100 0] " + std::string(body) + " >>"));
  }
  std::vector<Rgb8> Stops(const TKexPattern& p) {
    std::vector<Rgb8> stops;
    for (int i = 0; i < p.GetRGBCount(); ++i) {
      stops.push_back({int(RoundHalfEven(p.GetRGB(i, 0) * 255)), int(RoundHalfEven(p.GetRGB(i, 1) * 255)),
                       int(RoundHalfEven(p.GetRGB(i, 2) * 255))});
    }
    return stops;
  }

  TPDFSimpleColorManager Manager;
};

TEST_F(PatternTest, AxialShadingPatternCarriesGeometryAndStops) {
  auto p = Populated(Parse(
      "<< /PatternType 2 /Matrix [2 0 0 2 10 20] /Shading << /ShadingType 2 /ColorSpace /DeviceRGB "
      "/Coords [1 2 3 4] /Domain [0.5 2] /Extend [true false] /Function " + std::string(kRedToBlue) + " >> >>"));
  ASSERT_EQ(p->GetPatternType(), pkAxialGradient);
  EXPECT_EQ(p->GetPDFPatternType(), ptShading);
  const double matrix[] = {2, 0, 0, 2, 10, 20};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(p->GetMatrix(i), matrix[i]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p->GetCoords(i), i + 1);
  EXPECT_EQ(p->GetCoords(4), 0);
  EXPECT_EQ(p->GetDomain(0), 0.5);
  EXPECT_EQ(p->GetDomain(1), 2);
  EXPECT_TRUE(p->GetExtend(0));
  EXPECT_FALSE(p->GetExtend(1));
  // The samples run over the shading's Domain: t = 0.5 is half way, and
  // t = 2 lies past the function's own domain, which limits it to 1.
  EXPECT_EQ(Stops(*p), (std::vector<Rgb8>{{128, 0, 128}, {0, 0, 255}}));
  // Out-of-range indices read 0.
  EXPECT_EQ(p->GetMatrix(6), 0);
  EXPECT_EQ(p->GetCoords(-1), 0);
  EXPECT_EQ(p->GetRGB(2, 0), 0);
  EXPECT_EQ(p->GetRGB(0, 3), 0);
  EXPECT_FALSE(p->GetExtend(2));
}

TEST_F(PatternTest, AxialStopsInEverySupportedSpace) {
  Define(40, Stream("<< /N 4 /Alternate /DeviceCMYK >>", ""));
  Define(43, Stream("<< /N 4 >>", ""));
  Define(41, Stream("<< /FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [5] /BitsPerSample 8 >>",
                    std::string("\x00\x00\x00\x40\x40\x40\x80\x80\x80\xC0\xC0\xC0\xFF\xFF\xFF", 15)));
  const struct {
    const char* space;
    const char* function;
    std::vector<Rgb8> stops;
  } cases[] = {
      {"[/CalRGB << >>]", kRedToBlue, {{255, 0, 0}, {0, 0, 255}}},
      {"/DeviceCMYK", "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] >>", {{255, 255, 255}, {35, 31, 32}}},
      {"[/ICCBased 40 0 R]", "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 0 0 0] >>", {{255, 255, 255}, {0, 173, 239}}},
      {"[/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] >>]",
       "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] >>", {{0, 0, 255}, {255, 0, 0}}},
      {"[/DeviceN [/A /B] /DeviceRGB << /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] >>]",
       "<< /FunctionType 2 /Domain [0 1] /C0 [0 0] /C1 [1 1] >>", {{0, 0, 0}, {0, 255, 255}}},
      {"/DeviceGray", "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] >>", {{0, 0, 0}, {255, 255, 255}}},
      {"[/CalGray << >>]", "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0.5] >>", {{255, 255, 255}, {128, 128, 128}}},
      // An ICC profile without Alternate paints in the family its N names.
      {"[/ICCBased 43 0 R]", "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] >>", {{255, 255, 255}, {35, 31, 32}}},
      // Values outside 0-1 are limited.
      {"/DeviceRGB", "<< /FunctionType 2 /Domain [0 1] /C0 [-1 0.5 2] /C1 [0 0 0] >>", {{0, 128, 255}, {0, 0, 0}}},
  };
  for (const auto& c : cases) {
    auto p = Shading("/ColorSpace " + std::string(c.space) + " /Function " + c.function);
    ASSERT_EQ(p->GetPatternType(), pkAxialGradient) << c.space;
    EXPECT_EQ(p->GetPDFPatternType(), ptShading);
    EXPECT_EQ(Stops(*p), c.stops) << c.space;
  }
  // A sampled function is sampled as finely as a gradient takes stops; a
  // linear one needs only its two ends.
  auto sampled = Shading("/ColorSpace /DeviceRGB /Function 41 0 R");
  const std::vector<Rgb8> stops = Stops(*sampled);
  ASSERT_EQ(stops.size(), size_t(limits::kMaxGradientStops));
  EXPECT_EQ(stops.front(), (Rgb8{0, 0, 0}));
  EXPECT_EQ(stops[255 / 4], (Rgb8{63, 63, 63}));
  EXPECT_EQ(stops.back(), (Rgb8{255, 255, 255}));
}

TEST_F(PatternTest, DeviceNShadingGoesThroughItsTintTransform) {
  Define(42, Stream("<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] >>", "{0}"));
  auto p = Shading(
      "/ColorSpace [/DeviceN [/A /B] /DeviceRGB 42 0 R] "
      "/Function << /FunctionType 2 /Domain [0 1] /C0 [0 1] /C1 [1 0] >>");
  ASSERT_EQ(p->GetPatternType(), pkAxialGradient);
  EXPECT_EQ(Stops(*p), (std::vector<Rgb8>{{0, 255, 0}, {255, 0, 0}}));
}

TEST_F(PatternTest, UnpaintableShadings) {
  const char* cases[] = {
      "/ColorSpace /DeviceRGB /Function [<< /FunctionType 2 /Domain [0 1] >> << /FunctionType 2 /Domain [0 1] >>]",
      "/ColorSpace /DeviceRGB /Function << /FunctionType 2 /Domain [0 1] >>",    // one output for three
      "/ColorSpace /DeviceRGB /Function << /FunctionType 2 /Domain [0 1 0 1] /C0 [0 0 0] /C1 [1 1 1] >>",
      "/ColorSpace /DeviceRGB",
      "/ColorSpace /DeviceRGB /Coords [0 0 1] /Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] >>",
      "/ColorSpace /Pattern /Function << /FunctionType 2 /Domain [0 1] >>",
  };
  for (const char* body : cases) {
    auto p = Populated(Parse("<< /ShadingType 2 " + std::string(body) + (std::string(body).find("Coords") == std::string::npos ? " /Coords [0 0 1 1]" : "") + " >>"));
    EXPECT_EQ(p->GetPatternType(), pkNothing) << body;
    EXPECT_EQ(p->GetRGBCount(), 0) << body;
  }
  // Radial shadings with a negative radius, meshes without data, and
  // shading types that do not exist.
  EXPECT_EQ(Populated(Parse("<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [0 0 -1 0 0 10] /Function " +
                            std::string(kRedToBlue) + " >>"))->GetPatternType(),
            pkNothing);
  EXPECT_EQ(Populated(Parse("<< /ShadingType 4 /ColorSpace /DeviceRGB >>"))->GetPatternType(), pkNothing);
  EXPECT_EQ(Populated(Parse("<< /ShadingType 8 /ColorSpace /DeviceRGB >>"))->GetPatternType(), pkNothing);
  EXPECT_EQ(Populated(Parse("<< /PatternType 2 >>"))->GetPatternType(), pkNothing);
  EXPECT_EQ(Populated(Parse("7"))->GetPatternType(), pkNothing);
}

TEST_F(PatternTest, EveryShadingTypeAndSpaceIsSetUp) {
  struct Case {
    std::string dict;
    TKexPaintKind kind;
    std::vector<Rgb8> stops;  // checked when not empty
  };
  const std::string exp3 = "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] >>";
  const Case cases[] = {
      {"<< /ShadingType 2 /ColorSpace [/Lab << /WhitePoint [0.9505 1 1.089] >>] /Coords [0 0 1 0] "
       "/Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [100 0 0] >> >>",
       pkAxialGradient, {{0, 0, 0}, {255, 255, 255}}},
      {"<< /ShadingType 2 /ColorSpace [/Indexed /DeviceRGB 1 <FF000000FF00>] /Coords [0 0 1 0] "
       "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] >> >>",
       pkAxialGradient, {{255, 0, 0}, {0, 255, 0}}},
      // One function per component.
      {"<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function [" + exp3 + " " +
           "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0] >> << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] >>] >>",
       pkAxialGradient, {{0, 0, 255}, {255, 0, 0}}},
      {"<< /ShadingType 3 /ColorSpace /DeviceGray /Coords [0 0 0 0 0 10] /Function " + exp3 + " >>",
       pkRadialGradient, {{0, 0, 0}, {255, 255, 255}}},
  };
  for (const Case& c : cases) {
    auto p = Populated(Parse(c.dict));
    EXPECT_EQ(p->GetPatternType(), c.kind) << c.dict;
    if (!c.stops.empty()) {
      EXPECT_EQ(Stops(*p), c.stops) << c.dict;
    }
  }
  // A function-based shading keeps its function of two inputs and samples
  // it at any point of its domain; a function of one input does not fit.
  Define(9, Stream("<< /FunctionType 4 /Domain [0 2 0 1] /Range [0 1] >>", "{ add 3 div }"));
  auto f = Populated(Parse("<< /ShadingType 1 /ColorSpace /DeviceGray /Domain [0 2 0 1] /Matrix [10 0 0 10 0 0] "
                           "/Function 9 0 R >>"));
  ASSERT_EQ(f->GetPatternType(), pkFunctionShading);
  EXPECT_EQ(f->GetFunctionDomain(1), 2);
  EXPECT_EQ(f->GetFunctionMatrix()[0], 10);
  EXPECT_NEAR(f->SampleFunction(2, 1).Red, 1.0, 1e-9);
  EXPECT_NEAR(f->SampleFunction(1.5, 0).Green, 0.5, 1e-9);
  EXPECT_EQ(Populated(Parse("<< /ShadingType 1 /ColorSpace /DeviceGray /Function " + exp3 + " >>"))->GetPatternType(),
            pkNothing);
  // Background only for shading patterns, not for shadings painted by sh.
  const std::string radial = "<< /ShadingType 3 /ColorSpace /DeviceRGB /Background [0 1 0] /BBox [0 0 5 5] "
                             "/Coords [0 0 0 0 0 10] /Function " + std::string(kRedToBlue) + " >>";
  auto pattern = Populated(Parse("<< /PatternType 2 /Shading " + radial + " >>"));
  ASSERT_TRUE(pattern->GetBackground().has_value());
  EXPECT_EQ(pattern->GetBackground()->Green, 1.0);
  ASSERT_TRUE(pattern->GetShadingBBox().has_value());
  EXPECT_EQ((*pattern->GetShadingBBox())[2], 5);
  EXPECT_FALSE(Populated(Parse(radial))->GetBackground().has_value());
}

TEST_F(PatternTest, AxialSampleCountIsBounded) {
  // Size 1: a single sample colours the whole gradient.
  Define(43, Stream("<< /FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [1] /BitsPerSample 8 >>",
                    std::string("\xFF\x00\x00", 3)));
  auto single = Shading("/ColorSpace /DeviceRGB /Function 43 0 R");
  ASSERT_EQ(single->GetPatternType(), pkAxialGradient);
  const std::vector<Rgb8> stops = Stops(*single);
  EXPECT_GE(stops.size(), 2u);
  EXPECT_EQ(std::count(stops.begin(), stops.end(), Rgb8{255, 0, 0}), std::ptrdiff_t(stops.size()));

  // A huge Size yields no more stops than the limit: an evenly spaced
  // subset of the samples, both ends included, rising over [0, 1].
  Define(44, Stream("<< /FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [100000] /BitsPerSample 1 >>",
                    std::string(37500, '\x55')));
  auto many = Shading("/ColorSpace /DeviceRGB /Function 44 0 R");
  ASSERT_EQ(many->GetPatternType(), pkAxialGradient);
  ASSERT_EQ(many->GetRGBCount(), limits::kMaxGradientStops);
  EXPECT_EQ(many->GetRGBOffset(0), 0);
  EXPECT_EQ(many->GetRGBOffset(limits::kMaxGradientStops - 1), 1);
  for (int k = 1; k < limits::kMaxGradientStops; ++k) {
    const double gap = many->GetRGBOffset(k) - many->GetRGBOffset(k - 1);
    EXPECT_NEAR(gap, 1.0 / (limits::kMaxGradientStops - 1), 1.0 / limits::kMaxShadingSamples) << k;
  }
}

TEST_F(PatternTest, TilingPatternDescribesItsCell) {
  TPDFObject* stream = Define(45, Stream("<< /PatternType 1 /TilingType 2 /PaintType 1 /BBox [10 40 0 0] /XStep 12 "
                                         "/Matrix [1 0 0 1 5 5] /Resources << >> >>",
                                         "0 0 5 5 re f"));
  auto p = Populated(Parse("45 0 R"));
  ASSERT_EQ(p->GetPatternType(), pkTileImage);
  EXPECT_EQ(p->GetStream(), stream);
  ASSERT_NE(p->GetReference(), nullptr);
  EXPECT_EQ(p->GetReference()->ObjNum(), 45);
  EXPECT_EQ(p->GetPDFPatternType(), ptTiling);
  EXPECT_EQ(p->GetTilingType(), 2);
  EXPECT_EQ(p->GetPaintType(), 1);
  const double box[] = {0, 0, 10, 40};  // normalised
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p->GetBBox(i), box[i]);
  EXPECT_EQ(p->GetStep(0), 12);
  EXPECT_EQ(p->GetStep(1), 40);  // no YStep: the height of the box
  EXPECT_EQ(p->GetStep(2), 1.0);
  EXPECT_EQ(p->GetMatrix(4), 5);
  EXPECT_EQ(p->GetContent(), "0 0 5 5 re f");
  ASSERT_NE(p->GetSource(), nullptr);
  EXPECT_NE(p->GetSource()->FindValueByKeyName("Resources"), nullptr);
  const TKexTileCell cell = p->GetTileCell();
  EXPECT_EQ(cell.X, 0);
  EXPECT_EQ(cell.Y, 0);
  EXPECT_EQ(cell.Width, 10);
  EXPECT_EQ(cell.Height, 40);
}

// A tile image of width x 1 pixels.
TKexTileImage TileOf(int width, double scale = 1.0) {
  return TKexTileImage{std::shared_ptr<const draw::Image>(draw::Image::Create(width, 1)), scale};
}

TEST_F(PatternTest, TileIsRenderedThroughTheCallback) {
  auto p = Populated(Stream("<< /PatternType 1 /TilingType 1 /PaintType 1 /BBox [0 0 20 20] /XStep 8 /YStep -30 >>",
                            "content"));
  ASSERT_EQ(p->GetPatternType(), pkTileImage);
  int calls = 0;
  const TKexTileImage tile = TileOf(3, 0.5);
  const auto render = [&](const TKexPattern& pattern, const TKexTileCell& cell) -> std::optional<TKexTileImage> {
    ++calls;
    EXPECT_EQ(&pattern, p.get());
    EXPECT_EQ(cell.Width, 8);
    EXPECT_EQ(cell.Height, 20);
    return tile;
  };
  EXPECT_TRUE(p->RenderTile(render));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(p->GetTile(), tile.Image);
  EXPECT_EQ(p->GetTileScale(), 0.5);

  // A render that fails, or a scale that cannot be used, keeps nothing.
  auto q = Populated(Stream("<< /PatternType 1 /TilingType 1 /BBox [0 0 20 20] >>", "content"));
  EXPECT_FALSE(q->RenderTile([](const TKexPattern&, const TKexTileCell&) { return std::optional<TKexTileImage>(); }));
  EXPECT_FALSE(q->RenderTile([](const TKexPattern&, const TKexTileCell&) {
    return std::optional<TKexTileImage>(TileOf(2, 0.0));
  }));
  EXPECT_EQ(q->GetTile(), nullptr);
  EXPECT_EQ(q->GetTileScale(), 1.0);

  // A pattern dictionary without a stream has no content to render.
  auto noContent = Populated(Parse("<< /PatternType 1 /TilingType 1 /BBox [0 0 20 20] >>"));
  EXPECT_EQ(noContent->GetPatternType(), pkTileImage);
  EXPECT_FALSE(noContent->RenderTile(render));
  EXPECT_EQ(calls, 1);
}

// The tiles of a page's patterns stay within their budget: the tile used
// longest ago is let go, and rendered again through its callback when its
// pattern is used again. A tile in use outlives its letting go.
TEST_F(PatternTest, TilesStayWithinTheirBudget) {
  TKexTileBudget budget(3 * 40);  // three tiles of 10 x 1 pixels
  std::vector<std::unique_ptr<TKexPattern>> patterns;
  std::vector<int> renders(4);
  for (int i = 0; i < 4; ++i) {
    patterns.push_back(Populated(Stream("<< /PatternType 1 /TilingType 1 /PaintType 1 /BBox [0 0 5 5] >>", "c")));
    ASSERT_TRUE(patterns.back()->RenderTile(
        [&renders, i](const TKexPattern&, const TKexTileCell&) -> std::optional<TKexTileImage> {
          ++renders[i];
          return TileOf(10);
        },
        &budget));
    if (i == 0) {
      const std::shared_ptr<const draw::Image> held = patterns[0]->GetTile();
      EXPECT_EQ(held->width(), 10);
    }
    if (i == 1) patterns[0]->GetTile();  // the first is used again: the second is now the oldest
  }
  EXPECT_EQ(budget.Bytes(), 3 * 40);
  EXPECT_EQ(renders, (std::vector<int>{1, 1, 1, 1}));
  std::shared_ptr<const draw::Image> again = patterns[1]->GetTile();  // let go, rendered again
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(renders, (std::vector<int>{1, 2, 1, 1}));
  EXPECT_EQ(budget.Bytes(), 3 * 40);
  patterns[3]->GetTile();  // kept: the third is now the oldest
  EXPECT_EQ(renders, (std::vector<int>{1, 2, 1, 1}));
  patterns[0]->GetTile();  // let go when the second came back
  EXPECT_EQ(renders, (std::vector<int>{2, 2, 1, 1}));
  patterns[2]->GetTile();  // let go just now; the second goes in its place
  EXPECT_EQ(renders, (std::vector<int>{2, 2, 2, 1}));
  EXPECT_EQ(again->width(), 10) << "the image in hand outlives its letting go";

  // Room made before a tile is rendered lets the oldest go first, so that
  // they do not stay alive beside the new one while it is drawn.
  auto fifth = Populated(Stream("<< /PatternType 1 /TilingType 1 /PaintType 1 /BBox [0 0 5 5] >>", "c"));
  int64_t keptWhileRendering = -1;
  ASSERT_TRUE(fifth->RenderTile(
      [&](const TKexPattern&, const TKexTileCell&) -> std::optional<TKexTileImage> {
        budget.MakeRoom(40);
        keptWhileRendering = budget.Bytes();
        return TileOf(10);
      },
      &budget));
  EXPECT_EQ(keptWhileRendering, 2 * 40);
  EXPECT_EQ(budget.Bytes(), 3 * 40);
  EXPECT_EQ(renders, (std::vector<int>{2, 2, 2, 1}));
  patterns[1]->GetTile();  // the oldest when room was made: rendered again
  EXPECT_EQ(renders, (std::vector<int>{2, 3, 2, 1}));
  budget.MakeRoom(1000);  // more than the whole budget: every tile goes
  EXPECT_EQ(budget.Bytes(), 0);
  patterns[3]->GetTile();
  EXPECT_EQ(renders, (std::vector<int>{2, 3, 2, 2}));
  fifth.reset();

  // A tile larger than the whole budget is still kept while it is newest.
  auto big = Populated(Stream("<< /PatternType 1 /TilingType 1 /PaintType 1 /BBox [0 0 5 5] >>", "c"));
  ASSERT_TRUE(big->RenderTile([](const TKexPattern&, const TKexTileCell&) { return std::optional(TileOf(100)); },
                              &budget));
  EXPECT_NE(big->GetTile(), nullptr);
  EXPECT_EQ(budget.Bytes(), 400);
  // Patterns that go leave the budget.
  big.reset();
  patterns.clear();
  EXPECT_EQ(budget.Bytes(), 0);
}

// A tile renderer is kept without rendering; the first use renders the
// tile with the device scale it is painted at, and renderings after the
// budget let it go get that same scale, so they give the same image. A
// rendering that fails is not tried again.
TEST_F(PatternTest, TilesAreRenderedAtTheirFirstUse) {
  auto p = Populated(Stream("<< /PatternType 1 /TilingType 1 /PaintType 1 /BBox [0 0 5 5] >>", "c"));
  TKexTileBudget budget(40);
  std::vector<double> scales;
  p->SetTileRenderer(
      [&](const TKexPattern&, const TKexTileCell& cell) -> std::optional<TKexTileImage> {
        scales.push_back(cell.DeviceScale);
        return TileOf(10);
      },
      &budget);
  EXPECT_TRUE(scales.empty());
  EXPECT_EQ(budget.Bytes(), 0);
  ASSERT_NE(p->GetTile(3.5), nullptr);
  ASSERT_NE(p->GetTile(7), nullptr);  // kept: not rendered again
  EXPECT_EQ(scales, (std::vector<double>{3.5}));
  budget.MakeRoom(1000);
  ASSERT_NE(p->GetTile(7), nullptr);
  EXPECT_EQ(scales, (std::vector<double>{3.5, 3.5}));

  int failures = 0;
  auto q = Populated(Stream("<< /PatternType 1 /TilingType 1 /PaintType 1 /BBox [0 0 5 5] >>", "c"));
  q->SetTileRenderer([&](const TKexPattern&, const TKexTileCell&) {
    ++failures;
    return std::optional<TKexTileImage>();
  });
  EXPECT_EQ(q->GetTile(), nullptr);
  EXPECT_EQ(q->GetTile(), nullptr);
  EXPECT_EQ(failures, 1);
}

TEST_F(PatternTest, UnusableTilingCellsPaintNothing) {
  const std::string huge = "17" + std::string(307, '0');  // 1.7e308 as PDF writes it
  const std::string cases[] = {
      "/TilingType 1 /BBox [0 0 0 10]",                 // no width
      "/TilingType 1 /BBox [5 5 10 5]",                 // no height
      "/TilingType 1 /BBox [0 0 10 10] /XStep 0",
      "/TilingType 1 /BBox [0 0 10 10] /YStep 0",
      "/TilingType 1 /BBox [-" + huge + " 0 " + huge + " 10]",  // a width beyond any number
      "/TilingType 1 /BBox [0 0 10]",
      "/TilingType 1 /BBox [0 0 10 (x)]",
      "/TilingType 1",
      "/TilingType 4 /BBox [0 0 10 10]",
      "/BBox [0 0 10 10]",
  };
  for (const std::string& body : cases) {
    auto p = Populated(Stream("<< /PatternType 1 /PaintType 1 " + body + " >>", "content"));
    EXPECT_EQ(p->GetPatternType(), pkNothing) << body;
    EXPECT_EQ(p->GetPDFPatternType(), ptTiling) << body;
    bool called = false;
    EXPECT_FALSE(p->RenderTile([&](const TKexPattern&, const TKexTileCell&) {
      called = true;
      return std::optional<TKexTileImage>(TileOf(1));
    })) << body;
    EXPECT_FALSE(called) << body;
  }
}

}  // namespace
}  // namespace quarvel::render
