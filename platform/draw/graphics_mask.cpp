// Painting a brush through a coverage mask (stencil images).
#include <algorithm>
#include <cmath>

#include "platform/draw/cairo_util.h"
#include "platform/draw/graphics.h"
#include "platform/draw/mask.h"
#include "platform/draw/replay.h"

namespace quarvel::draw {

namespace {

// The brush as seen from a bitmap whose pixel (0, 0) is device pixel
// (x, y).
Brush Moved(const Brush& brush, double x, double y) {
  // Appending the shift after the brush's own transform keeps gradients and meshes lined up with
  // the device. With the bitmap at (40, 10), what the brush puts at device pixel (45, 12) lands on
  // bitmap pixel (5, 2).
  const Matrix shift = Matrix::Translate(-x, -y);
  return std::visit(
      [&](const auto& given) -> Brush {
        auto moved = given;
        // The requires test is settled at compile time for each brush kind, so a kind without a
        // transform member is copied unchanged.
        if constexpr (requires { moved.transform; }) moved.transform = Multiply(given.transform, shift);
        return moved;
      },
      brush);
}

Point Moved(Point p, double x, double y) { return {p.x - x, p.y - y}; }

}  // namespace

void Graphics::FillMask(const Mask& mask, Point upper_left, Point upper_right, Point lower_left, const Brush& brush,
                        Sampling sampling) {
  if (mask.width() == 0 || mask.height() == 0) return Skip();
  const double w = mask.width(), h = mask.height();
  const Matrix to_device{(upper_right.x - upper_left.x) / w, (upper_right.y - upper_left.y) / w,
                         (lower_left.x - upper_left.x) / h,  (lower_left.y - upper_left.y) / h,
                         upper_left.x,                       upper_left.y};
  const Point lower_right{upper_right.x + lower_left.x - upper_left.x, upper_right.y + lower_left.y - upper_left.y};
  Path outline;
  outline.MoveTo(upper_left);
  outline.LineTo(upper_right);
  outline.LineTo(lower_right);
  outline.LineTo(lower_left);
  outline.Close();
  if (!outline.valid() || !internal::PatternMatrix(to_device)) return Skip();

  // The whole pixels the mask can cover: within its outline, the clip and
  // the layer drawn on.
  const std::optional<PixelBox> box = TouchedPixels(outline);
  if (!box) return;
  const int x0 = box->x0, y0 = box->y0, width = box->x1 - box->x0, height = box->y1 - box->y0;

  // The mask's coverage of those pixels, and the brush over them; both are
  // drawn by the same checked calls as anything else. The coverage is
  // drawn from a copy of the mask as an image, let go once drawn.
  std::unique_ptr<Bitmap> cover = Bitmap::CreateTransparent(width, height);
  if (cover == nullptr) return Skip();
  {
    std::unique_ptr<Image> coverage = Image::Create(mask.width(), mask.height());
    if (coverage == nullptr) return Skip();
    for (int y = 0; y < mask.height(); ++y) {
      const uint8_t* from = mask.Row(y);
      uint8_t* to = coverage->Row(y);
      for (int x = 0; x < mask.width(); ++x) std::fill_n(to + x * Image::kBytesPerPixel, Image::kBytesPerPixel, from[x]);
    }
    Graphics g(*cover);
    g.SetAntialias(antialias_);
    g.DrawImage(*coverage, Moved(upper_left, x0, y0), Moved(upper_right, x0, y0), Moved(lower_left, x0, y0), sampling);
    skipped_ += g.skipped();
    raster_operations_ += g.raster_operations();
  }
  // A solid brush gives every pixel the same colour: one pixel filled as
  // the whole area would be stands for all of them.
  const bool solid = std::holds_alternative<SolidBrush>(brush);
  std::unique_ptr<Bitmap> paint = Bitmap::CreateTransparent(solid ? 1 : width, solid ? 1 : height);
  if (paint == nullptr) return Skip();
  {
    Graphics g(*paint);
    g.SetAntialias(antialias_);
    Path area;
    area.AddRect({0, 0, double(paint->width()), double(paint->height())});
    g.FillPath(area, Moved(brush, x0, y0));
    skipped_ += g.skipped();
    raster_operations_ += g.raster_operations();
  }
  // The brush's colour scaled by the coverage, written over the coverage.
  for (int y = 0; y < height; ++y) {
    const uint8_t* colour = paint->Row(solid ? 0 : y);
    uint8_t* to = cover->Row(y);
    for (int x = 0; x < width * Image::kBytesPerPixel; x += Image::kBytesPerPixel) {
      const unsigned a = to[x + 3];
      const uint8_t* c = colour + (solid ? 0 : x);
      for (int k = 0; k < Image::kBytesPerPixel; ++k) to[x + k] = uint8_t((c[k] * a + 127) / 255);
    }
  }
  paint.reset();
  std::unique_ptr<Image> result = Image::FromTransparentBitmap(std::move(cover));
  if (result == nullptr) return Skip();
  DrawImage(*result, Rect{double(x0), double(y0), double(width), double(height)}, Sampling::kNearest);
}

// Rounds outwards so that partly touched pixels count, then intersects with clip and layer. Bounds
// from 10.3 to 14.7 give columns 10 up to but not including 15; a clip starting at 12 leaves 12 to
// 15, three columns.
std::optional<Graphics::PixelBox> Graphics::TouchedPixels(const Path& area) const {
  const std::optional<Rect> bounds = area.Bounds();
  if (!bounds) return std::nullopt;
  const Rect visible = VisibleClipBounds();
  const Layer layer = CurrentLayer();
  // Coordinates are clamped before the conversion to int, because converting a double beyond int's
  // range is undefined.
  const auto floor_of = [](double v) { return std::floor(internal::ClampCoordinate(v)); };
  const auto ceil_of = [](double v) { return std::ceil(internal::ClampCoordinate(v)); };
  PixelBox box;
  box.x0 = int(std::max({floor_of(bounds->x), floor_of(visible.x), double(layer.left)}));
  box.y0 = int(std::max({floor_of(bounds->y), floor_of(visible.y), double(layer.top)}));
  box.x1 = int(std::min({ceil_of(bounds->x + bounds->width), ceil_of(visible.x + visible.width), double(layer.right)}));
  box.y1 = int(std::min({ceil_of(bounds->y + bounds->height), ceil_of(visible.y + visible.height),
                         double(layer.bottom)}));
  // Callers rely on a returned box being at least one pixel wide and high.
  if (box.x0 >= box.x1 || box.y0 >= box.y1) return std::nullopt;
  return box;
}

// The return value tells the caller whether the masks were handled. Each false return comes before
// Begin(), so nothing has been drawn by then and another route can be taken.
bool Graphics::FillMasks(std::span<const PlacedMask> masks, const Brush& brush) {
  if (std::holds_alternative<TextureBrush>(brush)) return false;
  // A lookup mesh gets its colours pixel by pixel after rasterising, which a single cairo source
  // cannot express.
  if (const auto* mesh = std::get_if<MeshBrush>(&brush); mesh != nullptr && mesh->mesh != nullptr &&
                                                          !mesh->mesh->lookup.empty()) {
    return false;
  }
  internal::PatternPtr pattern = internal::MakePattern(brush);
  if (pattern == nullptr) return false;
  Begin();
  // One source serves the whole run of masks, so the pattern is built and set once. Null and empty
  // masks in the run are passed over without making the call fail.
  cairo_set_source(cr_, pattern.get());
  for (const PlacedMask& placed : masks) {
    if (placed.mask == nullptr || placed.mask->width() == 0 || placed.mask->height() == 0) continue;
    cairo_mask_surface(cr_, placed.mask->surface(), placed.x, placed.y);
    ++raster_operations_;
  }
  End();
  return true;
}

}  // namespace quarvel::draw
