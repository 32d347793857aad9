// TPDFRendererCore: patterns and shadings by name, and the rendering of a
// tiling pattern's cell into a tile image.
#include <algorithm>
#include <cmath>

#include "base/limits.h"
#include "render/nested_scope.h"
#include "render/renderer_core.h"

namespace quarvel::render {

using namespace quarvel::pdf;

TKexPattern* TPDFRendererCore::LookupPattern(TPDFDictionary* resources, TBytesView name,
                                             const TPDFGenericCanvas& surface) {
  if (resources == nullptr || name.empty()) return nullptr;
  TPDFObject* raw = nullptr;
  if (TPDFDictionary* patterns = TPDFObjectAccess::DictionaryOf(FAccess.Entry(resources, "Pattern"))) {
    raw = patterns->FindValueByKeyName(name);
  }
  if (raw == nullptr) {
    if (TPDFDictionary* shadings = TPDFObjectAccess::DictionaryOf(FAccess.Entry(resources, "Shading"))) {
      raw = shadings->FindValueByKeyName(name);
    }
  }
  if (raw == nullptr) return nullptr;
  auto* ref = PDFCast<TPDFIndRef>(raw);
  TPDFObject* object = FAccess.Resolve(raw);
  auto* stream = PDFCast<TPDFStream>(object);
  TPDFDictionary* source = stream != nullptr ? stream->GetDictionary() : PDFCast<TPDFDictionary>(object);
  if (source == nullptr) return nullptr;
  for (const auto& pattern : FPatterns) {
    if (pattern->GetSource() == source) return pattern.get();
  }
  auto pattern = std::make_unique<TKexPattern>(&FColorManager, FAccess);
  pattern->Populate(source, stream, ref);
  if (surface.Model() == pmGDIPlus && stream != nullptr && pattern->GetPatternType() == pkTileImage) {
    pattern->SetTileRenderer(
        [this](const TKexPattern& p, const TKexTileCell& cell) { return RenderPatternCell(p, cell); }, &FTileBudget);
  }
  FPatterns.push_back(std::move(pattern));
  return FPatterns.back().get();
}

std::optional<TKexTileImage> TPDFRendererCore::RenderPatternCell(const TKexPattern& pattern, const TKexTileCell& cell) {
  const double w = cell.Width, h = cell.Height;
  // An empty or unbounded cell has nothing to repeat.
  if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h) || !std::isfinite(cell.X) ||
      !std::isfinite(cell.Y) || pattern.GetStream() == nullptr) {
    return std::nullopt;
  }
  TPDFNestedGuard::TScope scope = FGuard.Enter(pattern.GetStream());
  if (!scope.Entered()) throw TPDFRenderError(scope.Message());

  // The tile's resolution follows the cell's size on the page: the
  // pattern matrix's scale turns cell units into points. Cells under 10
  // pixels a side are rendered at ten times the resolution, and no side of
  // a tile exceeds limits::kMaxTileSide pixels. (Sizing by the cell's own units alone would
  // render a cell drawn in tiny units, say a million of them to 8 points,
  // at the largest size for a few pixels on the page.)
  double s = std::max(std::hypot(pattern.GetMatrix(0), pattern.GetMatrix(1)),
                      std::hypot(pattern.GetMatrix(2), pattern.GetMatrix(3)));
  if (!(s > 0) || !std::isfinite(s) || !std::isfinite(w * s) || !std::isfinite(h * s)) s = 1;
  // A cell first painted where a form shrinks it to under half of that
  // (the pattern matrix counts from the form's space) is rendered at the
  // size it shows: else a cell shown a few pixels wide can take a tile of
  // megabytes.
  const double shown = cell.DeviceScale * 72 / DPI();
  if (shown > 0 && std::isfinite(shown) && shown < s / 2) s = shown;
  const double pw = w * s, ph = h * s;  // the cell in points
  const double dpi = DPI();
  double a = dpi;
  if (pw * a / 72 < 10 && ph * a / 72 < 10) a = dpi * 10;
  constexpr double kMaxSide = limits::kMaxTileSide;
  double d = pw * a / 72 <= kMaxSide ? a : dpi * kMaxSide / (pw * a / 72);
  if (ph * a / 72 > kMaxSide) a = dpi * kMaxSide / (ph * a / 72);
  d = std::min(a, d) * s;  // dots per inch of cell units
  const auto side = [&](double length) {
    double pixels = std::nearbyint(length * d / 72);
    if (pixels * 72 < length * d) pixels += 1;
    return static_cast<int>(std::clamp(pixels, 1.0, kMaxSide + 1));  // + 1: the round-up above
  };
  const int width = side(w), height = side(h);

  // The cell run works on the shared state; the caller's comes back when
  // the scope ends.
  TPDFNestedScope nested(*this);
  nested.SetResolution(d);
  nested.IgnoreOptionalContent();  // a cell shows all of its content
  const draw::Matrix cellMatrix = draw::Multiply(draw::Matrix{1, 0, 0, 1, -cell.X, -cell.Y},
                                             draw::Matrix{width / w, 0, 0, -height / h, 0, static_cast<double>(height)});

  // The cell is drawn on a transparent bitmap, which keeps its coverage:
  // what the content leaves uncovered shows what lies below the pattern.
  FTileBudget.MakeRoom(int64_t(width) * height * draw::Image::kBytesPerPixel);
  std::unique_ptr<draw::Bitmap> bitmap = draw::Bitmap::CreateTransparent(width, height);
  if (bitmap == nullptr) return std::nullopt;
  nested.StartFresh();
  nested.SetParentResources(nullptr);
  nested.SetCanvasMat(cellMatrix);
  nested.SetStartMatrix(cellMatrix);
  {
    TPDFPicasso surface(*bitmap);
    LendPageState(surface);
    surface.SetPageHeight(h);
    if (FSettings.UseGDIPlus) {
      surface.UseGDIPlusModel(FSettings);
    } else {
      surface.UseGDIModel();
    }
    const auto corner = [&](int i, int j) {
      const draw::Point p = cellMatrix.Map({pattern.GetBBox(i), pattern.GetBBox(j)});
      return draw::Point{p.x, p.y};
    };
    surface.ClipToRectangle(corner(0, 1), corner(2, 1), corner(2, 3), corner(0, 3));
    RenderContent(surface, TPDFRunSource{.Stream = pattern.GetStream(), .Container = pattern.GetReference()});
  }
  // The bitmap's premultiplied pixels become the tile's.
  std::unique_ptr<draw::Image> tile = draw::Image::FromTransparentBitmap(std::move(bitmap));
  if (tile == nullptr) return std::nullopt;
  return TKexTileImage{std::shared_ptr<const draw::Image>(std::move(tile)), dpi / d};
}

}  // namespace quarvel::render
