// Speed of drawing calls on hostile geometry: each must stay a fraction of
// a second however far its coordinates or scales reach (the tests check
// that they draw the right pixels and how many rasteriser calls they make;
// time is watched here). Also nested content runs that fan out and
// stitching functions that refer to themselves.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "pdf/document/document.h"
#include "pdf/syntax/syntax.h"
#include "platform/draw/draw.h"
#include "render/function.h"
#include "render/renderer.h"
#include "tests/common/pdf_builder.h"

namespace {

using namespace quarvel;
using namespace quarvel::draw;

constexpr Argb kRed = MakeRgb(255, 0, 0);

std::unique_ptr<Image> Solid(int width, int height) {
  auto image = Image::Create(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image->SetPixel(x, y, kRed);
  return image;
}

template <class Call>
void OnSmallBitmap(benchmark::State& state, Call call) {
  for (auto _ : state) {
    auto bitmap = Bitmap::Create(10, 10);
    Graphics g(*bitmap);
    call(g);
    benchmark::DoNotOptimize(bitmap->Row(5));
  }
}

void BM_HugeRectangle(benchmark::State& state) {
  OnSmallBitmap(state, [](Graphics& g) { g.FillRect({-1e300, -1e300, 2e300, 2e300}, SolidBrush{kRed}); });
}
BENCHMARK(BM_HugeRectangle);

void BM_HugeStroke(benchmark::State& state) {
  OnSmallBitmap(state, [](Graphics& g) {
    Path p;
    p.MoveTo({-1e30, 5.5});
    p.LineTo({1e30, 5.5});
    g.StrokePath(p, Pen{kRed, 1e30, {}});
  });
}
BENCHMARK(BM_HugeStroke);

void BM_FineDashOnLongLine(benchmark::State& state) {
  OnSmallBitmap(state, [](Graphics& g) {
    Path p;
    p.MoveTo({-1e9, 5.5});
    p.LineTo({1e9, 5.5});
    g.StrokePath(p, Pen{kRed, 1, {0.05, 0.05}});
  });
}
BENCHMARK(BM_FineDashOnLongLine);

void BM_ImageExtremeScales(benchmark::State& state) {
  const auto image = Solid(100, 100);
  OnSmallBitmap(state, [&](Graphics& g) {
    g.DrawImage(*image, Rect{5000, 5000, 1e-4, 1e-4}, Sampling::kSmooth);
    g.FillRect({1, 1, 6, 6}, TextureBrush{image.get(), Matrix::Scale(1e-5, 1e-5)});
    g.DrawImage(*image, Rect{-1e7, -1e7, 2e7, 2e7}, Sampling::kSmooth);
  });
}
BENCHMARK(BM_ImageExtremeScales);

std::string Stream(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// 22 levels of forms that each paint the next twice: four million runs
// unbounded, cut off by the page's count of nested runs.
void BM_FormFanOut(benchmark::State& state) {
  pdf::test::PdfBuilder builder;
  builder.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 20 20] /Resources << /XObject << /N 5 0 R >> >> "
                 "/Contents 4 0 R >>");
  builder.Obj(4, Stream("", "/N Do"));
  for (int i = 0; i < 22; ++i) {
    builder.Obj(5 + i, Stream("/Type /XObject /Subtype /Form /BBox [0 0 20 20] /Resources << /XObject << /N " +
                                  std::to_string(6 + i) + " 0 R >> >>",
                              "/N Do /N Do"));
  }
  builder.Obj(27, Stream("/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "0 g 0 0 1 1 re f"));
  pdf::TPDFDocument document;
  if (document.LoadFromString(builder.WithTable("/Root 1 0 R")) != pdf::kLoadOK) return state.SkipWithError("load");
  for (auto _ : state) {
    render::TPDFRenderer renderer(document);
    auto bitmap = Bitmap::Create(20, 20);
    renderer.RenderPage(document.PageTree().GetPage(1), *bitmap, Matrix{1, 0, 0, -1, 0, 20}, 20);
    benchmark::DoNotOptimize(renderer.ErrorDesc());
  }
}
BENCHMARK(BM_FormFanOut)->Unit(benchmark::kMillisecond);

// A stitching function that names itself four times over.
void BM_SelfReferringStitching(benchmark::State& state) {
  pdf::TPDFStructure structure;
  pdf::TPDFObject* function =
      structure.Decode("<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Functions [6 0 R 6 0 R 6 0 R 6 0 R] >>");
  render::TPDFObjectAccess access;
  access.FOnFindObject = [function](pdf::TPDFIndRef* ref) { return ref->ObjNum() == 6 ? function : nullptr; };
  for (auto _ : state) benchmark::DoNotOptimize(render::TPDFFunction::FunctionFactory(function, access));
}
BENCHMARK(BM_SelfReferringStitching);

}  // namespace

BENCHMARK_MAIN();
