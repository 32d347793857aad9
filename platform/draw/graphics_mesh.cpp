// Meshes coloured through a lookup table: the value interpolated across
// each patch is rasterised as grey, then every pixel takes the table's
// colour for its value.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/draw/cairo_util.h"
#include "platform/draw/graphics.h"
#include "platform/draw/replay.h"

namespace quarvel::draw {

void Graphics::PaintLookupMesh(const Path& area, const MeshBrush& brush) {
  const std::vector<Argb>& lookup = brush.mesh->lookup;
  // The whole pixels the area can touch within the clip and the layer.
  const std::optional<PixelBox> box = TouchedPixels(area);
  if (!box) return;
  const int x0 = box->x0, y0 = box->y0, width = box->x1 - box->x0, height = box->y1 - box->y0;

  MeshBrush moved = brush;
  moved.transform = Multiply(brush.transform, Matrix::Translate(-x0, -y0));
  internal::PatternPtr grey = internal::MakeMesh(moved, true);
  std::unique_ptr<Bitmap> values = Bitmap::CreateTransparent(width, height);
  std::unique_ptr<Image> colours = Image::Create(width, height);
  if (grey == nullptr || values == nullptr || colours == nullptr) return Skip();
  {
    cairo_t* cr = cairo_create(values->surface());
    cairo_set_source(cr, grey.get());
    cairo_paint(cr);
    cairo_surface_flush(values->surface());
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    ++raster_operations_;
    if (!ok) return Skip();
  }
  const size_t last = lookup.size() - 1;
  for (int y = 0; y < height; ++y) {
    const uint8_t* from = values->Row(y);
    uint8_t* to = colours->Row(y);
    for (int x = 0; x < width; ++x, from += 4, to += 4) {
      const unsigned coverage = from[3];
      if (coverage == 0) {
        to[0] = to[1] = to[2] = to[3] = 0;
        continue;
      }
      // Premultiplied grey back to the value, then to a table entry.
      const unsigned level = std::min(255u, (from[2] * 255u + coverage / 2) / coverage);
      const Argb c = lookup[(level * last + 127) / 255];
      const unsigned alpha = (AlphaOf(c) * coverage + 127) / 255;
      to[0] = uint8_t((BlueOf(c) * alpha + 127) / 255);
      to[1] = uint8_t((GreenOf(c) * alpha + 127) / 255);
      to[2] = uint8_t((RedOf(c) * alpha + 127) / 255);
      to[3] = uint8_t(alpha);
    }
  }
  PaintImage(area, *colours, Matrix::Translate(x0, y0), Beyond::kNothing, Sampling::kNearest);
}

}  // namespace quarvel::draw
