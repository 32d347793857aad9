// The drawing surface's settings: quality-mode tables, the choice of model,
// tile images, recorded shapes and the clip handles.
#include <gtest/gtest.h>

#include "render/surface.h"

namespace quarvel::render {
namespace {

// Pins down how a drawing surface is configured and what state it carries between calls, using
// small bitmaps and single-pixel checks where drawing is involved. Settings pass through the free
// functions that yield quality modes, and through UseGDIPlusModel, which picks the model from the
// library name. The drawing tests choose that model first, then replay a recorded shape or switch
// clips, and read the result back from the bitmap.
TEST(SurfaceSettings, QualityModeTables) {
  // Each call starts from fresh settings, so no case inherits another's changes. The vector lists
  // smoothing, interpolation and pixel offset, in that order.
  const auto modes = [](auto f, auto change) {
    TGDIPlusSettings s;
    change(s);
    const TPDFQualityModes m = f(s);
    return std::vector<int>{m.Smoothing, m.Interpolation, m.PixelOffset};
  };
  const auto none = [](TGDIPlusSettings&) {};
  const auto rough = [](TGDIPlusSettings& s) { s.Smoothing = false; };
  // SmoothingMode 3 is set here to show that printing overrides it: both tables still give 2, 2,
  // 2.
  const auto printing = [](TGDIPlusSettings& s) { s.IsPrinting = true; s.SmoothingMode = 3; };
  const auto smoothImages = [](TGDIPlusSettings& s) { s.SmoothImages = true; };
  // Only the modes set here replace the table's values: 4, 4, 4 becomes 3, 4, 1, with
  // interpolation left alone.
  const auto explicitModes = [](TGDIPlusSettings& s) { s.SmoothingMode = 3; s.PixelOffsetMode = 1; };
  EXPECT_EQ(modes(VectorQualityModes, none), (std::vector<int>{4, 4, 4}));
  EXPECT_EQ(modes(ImageQualityModes, none), (std::vector<int>{3, 5, 4}));
  EXPECT_EQ(modes(VectorQualityModes, rough), (std::vector<int>{3, 5, 4}));
  EXPECT_EQ(modes(ImageQualityModes, rough), (std::vector<int>{2, 4, 2}));
  EXPECT_EQ(modes(VectorQualityModes, printing), (std::vector<int>{2, 2, 2}));
  EXPECT_EQ(modes(ImageQualityModes, printing), (std::vector<int>{2, 2, 2}));
  EXPECT_EQ(modes(ImageQualityModes, smoothImages), (std::vector<int>{2, 6, 2}));
  EXPECT_EQ(modes(VectorQualityModes, explicitModes), (std::vector<int>{3, 4, 1}));

  EXPECT_TRUE(ModesAntialias({4, 0, 0}));
  EXPECT_TRUE(ModesAntialias({2, 0, 0}));
  EXPECT_FALSE(ModesAntialias({3, 0, 0}));
  EXPECT_FALSE(ModesSmoothSampling({0, 5, 0}));
  EXPECT_EQ(ModesPixelShift({0, 0, 4}), 0.0);
  EXPECT_EQ(ModesPixelShift({0, 0, 3}), 0.5);
}

TEST(SurfaceSettings, ModelFollowsTheLibraryName) {
  // Only the last path component counts, in any letter case, and it must match in full, so an
  // added ".bak" or a lacking ".dll" fails. An empty name is accepted.
  const struct {
    std::u16string name;
    bool available;
  } cases[] = {
      {u"", true},
      {u"gdiplus.dll", true},
      {u"C:\\Windows\\System32\\GDIPLUS.DLL", true},
      {u"GdiPlus.Dll", true},
      {u"other.dll", false},
      {u"gdiplus.dll.bak", false},
      {u"gdiplus", false},
  };
  for (const auto& c : cases) EXPECT_EQ(GraphicsLibraryAvailable(c.name), c.available);

  auto bitmap = draw::Bitmap::Create(4, 4);
  TPDFPicasso surface(*bitmap);
  EXPECT_EQ(surface.Model(), pmUnknown);
  TGDIPlusSettings settings;
  surface.UseGDIPlusModel(settings);
  EXPECT_EQ(surface.Model(), pmGDIPlus);
  // The model is chosen again on each call, so an unavailable library moves a surface already on
  // pmGDIPlus to pmGDI.
  settings.FileName = u"missing.dll";
  surface.UseGDIPlusModel(settings);
  EXPECT_EQ(surface.Model(), pmGDI);
  EXPECT_EQ(surface.GetCurrentClipRegion(), 0);  // no clip in that model
}

TEST(SurfaceSettings, ShapesReplayUnderAMatrix) {
  auto bitmap = draw::Bitmap::Create(10, 10);
  bitmap->Fill(draw::kWhite);
  TPDFPicasso surface(*bitmap);
  surface.UseGDIPlusModel(TGDIPlusSettings{});
  TPDFGenericShape shape;
  shape.BeginPath();
  shape.MoveTo(0, 0);
  shape.LineTo(2, 0);
  shape.QBezierTo(2, 2, 0, 2);
  shape.ClosePath();
  shape.Fill();
  // The matrix maps (x, y) to (2x + 1, 2y + 1), so the corners (0, 0), (2, 0) and (0, 2) land on
  // (1, 1), (5, 1) and (1, 5). Pixel (2, 2) is inside, (8, 8) outside.
  surface.DrawShape(shape, draw::Matrix{2, 0, 0, 2, 1, 1});
  EXPECT_EQ(bitmap->Pixel(2, 2), draw::kBlack);
  EXPECT_EQ(bitmap->Pixel(8, 8), draw::kWhite);
  EXPECT_FALSE(surface.HasPath());
}

TEST(SurfaceSettings, ClipHandlesRestoreInAnyOrder) {
  auto bitmap = draw::Bitmap::Create(10, 10);
  bitmap->Fill(draw::kWhite);
  TPDFPicasso surface(*bitmap);
  surface.UseGDIPlusModel(TGDIPlusSettings{});
  const int32_t whole = surface.GetCurrentClipRegion();
  EXPECT_EQ(surface.GetCurrentClipRegion(), whole);  // unchanged clip, same handle
  surface.BeginPath();
  surface.MoveTo(0, 0);
  surface.AddLineToPath(5, 0);
  surface.AddLineToPath(5, 10);
  surface.AddLineToPath(0, 10);
  surface.SetClippingPath(pfWinding);
  surface.NullPath();
  const int32_t left = surface.GetCurrentClipRegion();
  EXPECT_NE(left, whole);
  surface.SetClippingRegion(whole);
  surface.SetClippingRegion(999);  // unknown: nothing
  // Ink at x = 8, beyond the left half, shows that the whole clip is back and that the unknown
  // handle did not disturb it.
  surface.FillClippingPath();
  EXPECT_EQ(bitmap->Pixel(8, 5), draw::kBlack);
  // Wiping the earlier ink is needed, or the white check at (8, 5) would fail whatever the clip.
  bitmap->Fill(draw::kWhite);
  surface.SetClippingRegion(left);
  surface.FillClippingPath();
  EXPECT_EQ(bitmap->Pixel(8, 5), draw::kWhite);
  EXPECT_EQ(bitmap->Pixel(2, 5), draw::kBlack);
  const auto bounds = surface.GetPathBounds();
  EXPECT_FALSE(bounds.has_value());
}

}  // namespace
}  // namespace quarvel::render
