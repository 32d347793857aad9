// The drawing device: glyphs by text render mode and the text clip,
// images with their masking, stencil masks and transparency groups, in
// both models; and the device calls the interpreter makes for text
// objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/renderer_core.h"
#include "render/surface.h"
#include "render_fixture.h"

namespace quarvel::render {
namespace {

constexpr draw::Argb kRed = draw::MakeRgb(255, 0, 0);
constexpr draw::Argb kBlue = draw::MakeRgb(0, 0, 255);
constexpr draw::Argb kGreen = draw::MakeRgb(0, 255, 0);
constexpr TColorRef kRedRef = 0x0000FF;
constexpr TColorRef kBlueRef = 0xFF0000;
constexpr TColorRef kGreenRef = 0x00FF00;

// A square outline over 0..1 on both axes.
TPDFGenericShape UnitSquare() {
  TPDFGenericShape shape;
  shape.MoveTo(0, 0);
  shape.LineTo(1, 0);
  shape.LineTo(1, 1);
  shape.LineTo(0, 1);
  shape.ClosePath();
  return shape;
}

// The unit square placed at (x, y) with sides of size pixels.
draw::Matrix Square(double x, double y, double size) { return {size, 0, 0, size, x, y}; }

// A white bitmap with a surface on it in the anti-aliasing model (or the
// reduced one).
struct Page {
  explicit Page(int width = 20, int height = 20, bool reduced = false)
      : Bitmap(draw::Bitmap::Create(width, height)), Surface(*Bitmap) {
    Bitmap->Fill(draw::kWhite);
    if (reduced) {
      Surface.UseGDIModel();
    } else {
      Surface.UseGDIPlusModel(TGDIPlusSettings{});
    }
  }
  draw::Argb At(int x, int y) const { return Bitmap->Pixel(x, y); }
  // Fills the whole page through the clip.
  void FillAll(TColorRef colour) {
    Surface.SetFillColor(colour);
    Surface.BeginPath();
    Surface.MoveTo(0, 0);
    Surface.AddLineToPath(Bitmap->width(), 0);
    Surface.AddLineToPath(Bitmap->width(), Bitmap->height());
    Surface.AddLineToPath(0, Bitmap->height());
    Surface.ClosePath();
    Surface.FillPath();
  }
  std::unique_ptr<draw::Bitmap> Bitmap;
  TPDFPicasso Surface;
};

TEST(Device, GlyphsPaintByRenderModeAndClipAtTheEndOfTheText) {
  // Fill red, stroke blue 2 pixels wide; the glyph covers pixels 5 to 14.
  struct Case {
    int mode;
    draw::Argb centre, edge;  // (10, 10), and (4, 10) just outside
    bool clips;
  };
  const Case cases[] = {
      {0, kRed, draw::kWhite, false},  {1, draw::kWhite, kBlue, false},
      {2, kRed, kBlue, false},         {3, draw::kWhite, draw::kWhite, false},
      {4, kRed, draw::kWhite, true},   {5, draw::kWhite, kBlue, true},
      {6, kRed, kBlue, true},          {7, draw::kWhite, draw::kWhite, true},
  };
  for (const Case& c : cases) {
    Page page;
    page.Surface.SetFillColor(kRedRef);
    page.Surface.SetStrokeColor(kBlueRef);
    page.Surface.SetLineWidth(2);
    page.Surface.BeginText();
    page.Surface.DrawGlyph(UnitSquare(), Square(5, 5, 10), c.mode);
    EXPECT_EQ(page.At(10, 10), c.centre) << c.mode;
    EXPECT_EQ(page.At(4, 10), c.edge) << c.mode;
    page.FillAll(kGreenRef);  // the text object is still open: no clip yet
    EXPECT_EQ(page.At(1, 1), kGreen) << c.mode;
    page.Surface.EndText();
    page.Bitmap->Fill(draw::kWhite);
    page.FillAll(kGreenRef);
    EXPECT_EQ(page.At(1, 1), c.clips ? draw::kWhite : kGreen) << c.mode;
    EXPECT_EQ(page.At(10, 10), kGreen) << c.mode;
  }
}

TEST(Device, TextClipGathersEveryGlyphOfTheObject) {
  Page page;
  const int32_t unclipped = page.Surface.GetCurrentClipRegion();
  page.Surface.BeginText();
  page.Surface.DrawGlyph(UnitSquare(), Square(2, 2, 4), 7);
  page.Surface.DrawGlyph(UnitSquare(), Square(12, 12, 4), 7);
  page.Surface.DrawGlyph(UnitSquare(), Square(12, 2, 4), 0);  // painted, no clip
  page.Surface.EndText();
  const int32_t clipped = page.Surface.GetCurrentClipRegion();
  EXPECT_NE(clipped, unclipped);
  page.Bitmap->Fill(draw::kWhite);
  page.FillAll(kRedRef);
  EXPECT_EQ(page.At(3, 3), kRed);
  EXPECT_EQ(page.At(13, 13), kRed);
  EXPECT_EQ(page.At(13, 3), draw::kWhite);
  EXPECT_EQ(page.At(9, 9), draw::kWhite);

  // The handle taken before the text brings the whole page back; a text
  // object of painted glyphs only leaves the clip alone.
  page.Surface.SetClippingRegion(unclipped);
  page.Surface.BeginText();
  page.Surface.DrawGlyph(UnitSquare(), Square(2, 2, 4), 0);
  page.Surface.EndText();
  EXPECT_EQ(page.Surface.GetCurrentClipRegion(), unclipped);
  page.FillAll(kBlueRef);
  EXPECT_EQ(page.At(9, 9), kBlue);

  // Quadratic segments as the path operators convert them; the open path
  // survives a glyph.
  page.Bitmap->Fill(draw::kWhite);
  page.Surface.BeginPath();
  page.Surface.MoveTo(0, 0);
  TPDFGenericShape round;
  round.MoveTo(0, 0);
  round.QBezierTo(1, 0, 1, 1);
  round.LineTo(0, 1);
  round.ClosePath();
  page.Surface.SetFillColor(kRedRef);
  page.Surface.DrawGlyph(round, Square(0, 0, 20), 0);
  EXPECT_EQ(page.At(2, 17), kRed);
  EXPECT_EQ(page.At(17, 2), draw::kWhite);  // outside the curve
  EXPECT_TRUE(page.Surface.HasPath());
}

TEST(Device, ReducedModelPaintsGlyphsWithoutClipOrImages) {
  Page page(20, 20, true);
  page.Surface.SetFillColor(kRedRef);
  page.Surface.BeginText();
  page.Surface.DrawGlyph(UnitSquare(), Square(5, 5, 10), 4);
  page.Surface.EndText();
  EXPECT_EQ(page.At(10, 10), kRed);
  page.FillAll(kGreenRef);
  EXPECT_EQ(page.At(1, 1), kGreen);

  auto image = draw::Image::Create(1, 1);
  image->SetPixel(0, 0, kBlue);
  page.Surface.DrawImage(*image, Square(0, 0, 20), {});
  auto mask = draw::Mask::Create(1, 1);
  mask->Set(0, 0, 255);
  page.Surface.FillMask(*mask, Square(0, 0, 20));
  page.Surface.BeginGroup({.BlendMode = bmMultiply});
  page.FillAll(kBlueRef);  // straight onto the page
  EXPECT_EQ(page.At(1, 1), kBlue);
  page.Surface.EndGroup();
  EXPECT_EQ(page.At(1, 1), kBlue);
}

TEST(Device, ImagesTakeFillAlphaSoftMaskAndColourKey) {
  auto image = draw::Image::Create(2, 1);
  image->SetPixel(0, 0, kRed);
  image->SetPixel(1, 0, kBlue);
  const draw::Matrix wide{10, 0, 0, 20, 0, 0};  // each image pixel 10 x 20

  Page page;
  page.Surface.SetFillAlpha(0.5);
  page.Surface.DrawImage(*image, wide, {});
  EXPECT_EQ(page.At(5, 10), draw::MakeRgb(255, 127, 127));  // halfway to white
  EXPECT_EQ(page.At(15, 10), draw::MakeRgb(127, 127, 255));

  const draw::ColorKey key{draw::MakeRgb(200, 0, 0), draw::MakeRgb(255, 50, 50)};
  Page keyed;
  keyed.Surface.DrawImage(*image, wide, {.ColorKey = &key});
  EXPECT_EQ(keyed.At(5, 10), draw::kWhite);  // keyed out
  EXPECT_EQ(keyed.At(15, 10), kBlue);

  // A soft mask finer than the image: its own pixels decide.
  auto soft = draw::Mask::Create(4, 1);
  soft->Set(1, 0, 255);
  soft->Set(2, 0, 128);
  Page masked;
  masked.Surface.DrawImage(*image, wide, {.SoftMask = soft.get()});
  EXPECT_EQ(masked.At(2, 10), draw::kWhite);
  EXPECT_EQ(masked.At(7, 10), kRed);
  EXPECT_EQ(masked.At(12, 10), draw::MakeRgb(127, 127, 255));
  EXPECT_EQ(masked.At(17, 10), draw::kWhite);
}

TEST(Device, StencilMasksPaintTheFillColour) {
  // A red square through a checker mask: covered quarters red, the others
  // left white. Each mask pixel covers 5 x 5 device pixels.
  const uint8_t bits[] = {0x80, 0x40};
  auto checker = draw::Mask::FromBits(bits, 2, 2, true);
  Page page;
  page.Surface.SetFillColor(kRedRef);
  page.Surface.FillMask(*checker, Square(0, 0, 5));
  EXPECT_EQ(page.At(2, 2), kRed);
  EXPECT_EQ(page.At(7, 7), kRed);
  EXPECT_EQ(page.At(7, 2), draw::kWhite);
  EXPECT_EQ(page.At(2, 7), draw::kWhite);
  EXPECT_EQ(page.At(15, 15), draw::kWhite);  // beyond the mask
}

TEST(Device, GroupsBlendAndShowThroughTheirSoftMask) {
  Page page;
  page.FillAll(0x808080);
  page.Surface.BeginGroup({.Isolated = true, .BlendMode = bmMultiply});
  page.FillAll(0x0080FF);  // red 255, green 128
  page.Surface.EndGroup();
  const draw::Argb darker = page.At(10, 10);
  EXPECT_NEAR(draw::RedOf(darker), 128, 1);
  EXPECT_NEAR(draw::GreenOf(darker), 64, 1);
  EXPECT_EQ(draw::BlueOf(darker), 0);

  // A luminosity mask rendered white on its left half, black on its right.
  auto source = draw::Image::Create(20, 20);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) source->SetPixel(x, y, x < 10 ? draw::kWhite : draw::kBlack);
  }
  Page masked;
  masked.Surface.BeginGroup(
      {.Isolated = true, .SoftMask = TPDFSoftMask{.Type = smLuminosity, .Source = source.get()}});
  masked.FillAll(kBlueRef);
  masked.Surface.EndGroup();
  EXPECT_EQ(masked.At(5, 10), kBlue);
  EXPECT_EQ(masked.At(15, 10), draw::kWhite);

  // The same source by alpha is opaque all over; placed at x 10 it covers
  // only the right half of the page.
  Page byAlpha;
  byAlpha.Surface.BeginGroup({.SoftMask = TPDFSoftMask{.Type = smAlpha, .Source = source.get(), .X = 10}});
  byAlpha.FillAll(kBlueRef);
  byAlpha.Surface.EndGroup();
  EXPECT_EQ(byAlpha.At(5, 10), draw::kWhite);  // left of the mask
  EXPECT_EQ(byAlpha.At(15, 10), kBlue);

  // A group left open is put down with the surface.
  auto bitmap = draw::Bitmap::Create(4, 4);
  bitmap->Fill(draw::kWhite);
  {
    TPDFPicasso surface(*bitmap);
    surface.UseGDIPlusModel(TGDIPlusSettings{});
    surface.BeginGroup({.Alpha = 0.5});
    surface.SetFillColor(kRedRef);
    surface.BeginPath();
    surface.MoveTo(0, 0);
    surface.AddLineToPath(4, 0);
    surface.AddLineToPath(4, 4);
    surface.AddLineToPath(0, 4);
    surface.FillPath();
  }
  EXPECT_EQ(bitmap->Pixel(2, 2), draw::MakeRgb(255, 127, 127));
}

// A device that records the text-object calls the interpreter makes.
class TextRecorder final : public TPDFGenericCanvas {
 public:
  std::vector<std::string> Calls;

  TPDFPicassoModel Model() const override { return pmGDIPlus; }
  void BeginText() override { Calls.push_back("BeginText"); }
  void EndText() override { Calls.push_back("EndText"); }
  void FillPath() override { Calls.push_back("FillPath"); }
  void BeginPath() override {}
  void MoveTo(double, double) override {}
  void AddLineToPath(double, double) override {}
  void AddBezierToPath(double, double, double, double, double, double) override {}
  void AddQBezierToPath(double, double, double, double) override {}
  void ClosePath() override {}
  double CurrentX() const override { return 0; }
  double CurrentY() const override { return 0; }
  void StrokePath() override {}
  void StrokeAndFillPath() override {}
  void NullPath() override {}
  void SetFillColor(TColorRef) override {}
  void SetFillAlpha(double) override {}
  void SetFillPattern(std::optional<TPDFPatternPaint>) override {}
  void SetFillMode(TPDFFillMode) override {}
  void SetStrokeColor(TColorRef) override {}
  void SetStrokeAlpha(double) override {}
  void SetStrokePattern(std::optional<TPDFPatternPaint>) override {}
  void SetLineWidth(double) override {}
  void SetLineCapStyle(int32_t) override {}
  void SetLineJoinStyle(int32_t) override {}
  void SetMiterLimit(double) override {}
  void SetLineDash(std::span<const float>, double) override {}
  void SetBlendMode(TPDFBlendMode) override {}
  void SetSoftMask(std::optional<TPDFSoftMask>) override {}
  std::optional<draw::Rect> ClipBounds() const override { return std::nullopt; }
  void SetCurrentXForm(const draw::Matrix&) override {}
  draw::Matrix GetCurrentXForm() const override { return {}; }
  void SetClippingPath(TPDFFillMode) override {}
  int32_t GetCurrentClipRegion() override { return 0; }
  void SetClippingRegion(int32_t) override {}
  void ClipToRectangle(draw::Point, draw::Point, draw::Point, draw::Point) override {}
  void FillClippingPath() override {}
  void DrawGlyph(const TPDFGenericShape&, const draw::Matrix&, int32_t) override {}
  void DrawGlyphs(std::span<const TPDFGlyphPlacement>, int32_t) override {}
  void DrawImage(const draw::Image&, const draw::Matrix&, const TPDFImageMasking&) override {}
  void FillMask(const draw::Mask&, const draw::Matrix&, bool) override {}
  void DrawBitmap(const draw::Bitmap&, double, double, double, double) override {}
  void BeginGroup(const TPDFGroupParams&) override {}
  void EndGroup() override {}
};

class DeviceRunTest : public RenderFixture {
 protected:
  std::vector<std::string> Run(const std::string& content) {
    Document = std::make_unique<pdf::TPDFDocument>();
    EXPECT_EQ(Document->LoadFromString(BuildFile(content, "<< >>", {})), pdf::kLoadOK);
    Renderer = std::make_unique<TPDFRenderer>(*Document);
    TextRecorder device;
    Renderer->Core().RenderContent(device, TPDFRunSource{.Page = Document->PageTree().GetPage(1)});
    return device.Calls;
  }
};

TEST_F(DeviceRunTest, TextObjectsReachTheDeviceOnceEach) {
  using Calls = std::vector<std::string>;
  EXPECT_EQ(Run("BT ET 0 0 1 1 re f"), (Calls{"BeginText", "EndText", "FillPath"}));
  // BT does not nest, ET without BT is nothing, and a text object the
  // content leaves open is ended with it.
  EXPECT_EQ(Run("ET BT BT (x) Tj ET ET"), (Calls{"BeginText", "EndText"}));
  EXPECT_EQ(Run("BT 0 0 1 1 re f"), (Calls{"BeginText", "FillPath", "EndText"}));
}

}  // namespace
}  // namespace quarvel::render
