// Painting with image pixels: images drawn into rectangles and onto
// parallelograms, and texture brushes.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/limits.h"
#include "platform/draw/cairo_util.h"
#include "platform/draw/graphics.h"
#include "platform/draw/replay.h"

namespace quarvel::draw {

namespace {

// The sampler behind the rasteriser keeps image and device coordinates in
// 16.16 fixed point, and a transform that leaves that range fails inside
// it and ruins the surface drawn on. Images are therefore painted through
// views of the pixels they cover, each handed only the part of the image
// under it; an image so strongly shrunk that its coordinates would still
// exceed this bound is first reduced in size.
constexpr double kMaxSourceCoordinate = 8192;
// Views are at most this many pixels on a side, which keeps the device
// positions of the image's own corners in range as well.
constexpr int kTileSide = 2048;

// Largest |u| and |v| (image coordinates) at the corners of a view of
// width w and height h, for the view-to-image matrix m.
void CornerExtent(const Matrix& m, double w, double h, double* max_u, double* max_v) {
  *max_u = *max_v = 0;
  for (Point c : {Point{0, 0}, Point{w, 0}, Point{0, h}, Point{w, h}}) {
    const Point p = m.Map(c);
    *max_u = std::max(*max_u, std::abs(p.x));
    *max_v = std::max(*max_v, std::abs(p.y));
  }
}

// The size an image side must be reduced to so that coordinates reaching
// extent stay within the bound.
int ReducedSide(int side, double extent) {
  if (extent <= kMaxSourceCoordinate) return side;
  return std::max(1, int(side * (kMaxSourceCoordinate / extent)));
}

// Pixels [x, x + w) x [y, y + h) of the image, which must hold them.
std::unique_ptr<Image> Crop(const Image& image, int x, int y, int w, int h) {
  std::unique_ptr<Image> out = Image::Create(w, h);
  if (out == nullptr) return nullptr;
  for (int j = 0; j < h; ++j)
    std::memcpy(out->Row(j), image.Row(y + j) + x * Image::kBytesPerPixel,
                size_t(w) * Image::kBytesPerPixel);
  return out;
}

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};

}  // namespace

void Graphics::DrawImage(const Image& image, const Rect& dest, Sampling sampling,
                         const ColorKey* key) {
  DrawImage(image, {dest.x, dest.y}, {dest.x + dest.width, dest.y},
            {dest.x, dest.y + dest.height}, sampling, key);
}

void Graphics::DrawImage(const Image& image, Point upper_left, Point upper_right,
                         Point lower_left, Sampling sampling, const ColorKey* key) {
  if (image.width() == 0 || image.height() == 0) return Skip();
  const double w = image.width(), h = image.height();
  const Matrix to_device{(upper_right.x - upper_left.x) / w, (upper_right.y - upper_left.y) / w,
                         (lower_left.x - upper_left.x) / h,  (lower_left.y - upper_left.y) / h,
                         upper_left.x,                       upper_left.y};
  Path outline;
  outline.MoveTo(upper_left);
  outline.LineTo(upper_right);
  outline.LineTo({upper_right.x + lower_left.x - upper_left.x,
                  upper_right.y + lower_left.y - upper_left.y});
  outline.LineTo(lower_left);
  outline.Close();
  if (!outline.valid() || !internal::PatternMatrix(to_device)) return Skip();

  std::unique_ptr<Image> keyed;
  if (key != nullptr) {
    keyed = image.WithColorKey(*key);
    if (keyed == nullptr) return Skip();
  }
  if (InKnockout()) {
    return KnockoutDraw(outline, nullptr,
                        [&] { PaintImage(outline, keyed ? *keyed : image, to_device, Beyond::kPad, sampling); });
  }
  PaintImage(outline, keyed ? *keyed : image, to_device, Beyond::kPad, sampling);
}

void Graphics::PaintImage(const Path& area, const Image& image, const Matrix& to_device,
                          Beyond beyond, Sampling sampling) {
  std::optional<Matrix> from_device = internal::PatternMatrix(to_device);
  if (!from_device || image.width() == 0 || image.height() == 0) return Skip();
  const std::optional<Rect> bounds = area.Bounds();
  if (!bounds) return;

  // The whole pixels the area touches, on the layer drawn on.
  const Layer layer = CurrentLayer();
  const double left = internal::ClampCoordinate(bounds->x);
  const double top = internal::ClampCoordinate(bounds->y);
  int x0 = int(std::clamp(std::floor(left) - 1, double(layer.left), double(layer.right)));
  int y0 = int(std::clamp(std::floor(top) - 1, double(layer.top), double(layer.bottom)));
  int x1 = int(std::clamp(std::ceil(internal::ClampCoordinate(left + bounds->width)) + 1, double(layer.left),
                          double(layer.right)));
  int y1 = int(std::clamp(std::ceil(internal::ClampCoordinate(top + bounds->height)) + 1, double(layer.top),
                          double(layer.bottom)));
  if (x0 >= x1 || y0 >= y1) return;
  // Nothing outside the clip needs a view.
  const Rect visible = VisibleClipBounds();
  x0 = std::max(x0, int(std::floor(visible.x)));
  y0 = std::max(y0, int(std::floor(visible.y)));
  x1 = std::min(x1, int(std::ceil(visible.x + visible.width)));
  y1 = std::min(y1, int(std::ceil(visible.y + visible.height)));

  for (int ty = y0; ty < y1; ty += kTileSide)
    for (int tx = x0; tx < x1; tx += kTileSide)
      PaintImageTile(layer, area, image, *from_device, beyond, sampling, tx, ty, std::min(x1, tx + kTileSide),
                     std::min(y1, ty + kTileSide));
}

void Graphics::PaintImageTile(const Layer& layer, const Path& area, const Image& image, const Matrix& from_device,
                              Beyond beyond, Sampling sampling, int x0, int y0, int x1, int y1) {
  // Image coordinates as seen from the view's first pixel.
  Matrix m = from_device;
  m.e += m.a * x0 + m.c * y0;
  m.f += m.b * x0 + m.d * y0;
  const Image* source = &image;
  std::unique_ptr<Image> cropped, reduced;
  if (beyond == Beyond::kRepeat) {
    m.e = std::fmod(m.e, double(image.width()));
    m.f = std::fmod(m.f, double(image.height()));
  } else {
    // Only the part of the image under the view is handed over, so that
    // its corners, too, stay near the view. The margin covers the reach
    // of smooth sampling, about one pixel per pixel of shrinking.
    double min_u = 0, min_v = 0, max_u = 0, max_v = 0;
    bool first = true;
    for (Point c : {Point{0, 0}, Point{double(x1 - x0), 0}, Point{0, double(y1 - y0)},
                    Point{double(x1 - x0), double(y1 - y0)}}) {
      const Point p = m.Map(c);
      min_u = first ? p.x : std::min(min_u, p.x);
      max_u = first ? p.x : std::max(max_u, p.x);
      min_v = first ? p.y : std::min(min_v, p.y);
      max_v = first ? p.y : std::max(max_v, p.y);
      first = false;
    }
    const double margin = 2 + std::max(std::abs(m.a) + std::abs(m.c), std::abs(m.b) + std::abs(m.d));
    const int u0 = int(std::clamp(std::floor(min_u - margin), 0.0, double(image.width())));
    const int u1 = int(std::clamp(std::ceil(max_u + margin), 0.0, double(image.width())));
    const int v0 = int(std::clamp(std::floor(min_v - margin), 0.0, double(image.height())));
    const int v1 = int(std::clamp(std::ceil(max_v + margin), 0.0, double(image.height())));
    if (u0 >= u1 || v0 >= v1) return;  // the image lies outside the view
    if (u1 - u0 < image.width() || v1 - v0 < image.height()) {
      cropped = Crop(image, u0, v0, u1 - u0, v1 - v0);
      if (cropped == nullptr) return Skip();
      source = cropped.get();
      m.e -= u0;
      m.f -= v0;
    }
  }
  double max_u = 0, max_v = 0;
  CornerExtent(m, x1 - x0, y1 - y0, &max_u, &max_v);
  const int width = ReducedSide(source->width(), max_u);
  const int height = ReducedSide(source->height(), max_v);
  if (width != source->width() || height != source->height()) {
    reduced = source->Reduced(width, height);
    if (reduced == nullptr) return Skip();
    // A side reduced to one pixel is constant along it, so any scale that
    // keeps the coordinates in range will do.
    const double su = width > 1 ? double(width) / source->width() : kMaxSourceCoordinate / max_u;
    const double sv = height > 1 ? double(height) / source->height() : kMaxSourceCoordinate / max_v;
    m = {m.a * su, m.b * sv, m.c * su, m.d * sv, m.e * su, m.f * sv};
    source = reduced.get();
  }
  // Back to bitmap coordinates, which the view's own transform undoes.
  const Matrix pattern_matrix{m.a, m.b, m.c, m.d, m.e - m.a * x0 - m.c * y0,
                              m.f - m.b * x0 - m.d * y0};
  if (!internal::PatternMatrix(pattern_matrix)) return Skip();

  cairo_surface_t* source_surface = source->surface();
  if (source_surface == nullptr) return Skip();
  if (layer.surface == nullptr || layer.data == nullptr) return Skip();
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> view(cairo_image_surface_create_for_data(
      layer.data + ptrdiff_t(y0 + layer.offset_y) * layer.stride + (x0 + layer.offset_x) * Bitmap::kBytesPerPixel,
      cairo_format_t(layer.format), x1 - x0, y1 - y0, layer.stride));
  std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(view.get()));
  cairo_translate(cr.get(), -x0, -y0);
  ApplyClip(cr.get());
  cairo_set_operator(cr.get(), cairo_operator_t(DrawOperator()));

  cairo_surface_mark_dirty(source_surface);
  internal::PatternPtr pattern(cairo_pattern_create_for_surface(source_surface));
  const cairo_matrix_t cm = internal::ToCairo(pattern_matrix);
  cairo_pattern_set_matrix(pattern.get(), &cm);
  cairo_pattern_set_filter(pattern.get(), sampling == Sampling::kSmooth ? CAIRO_FILTER_GOOD
                                                                        : CAIRO_FILTER_NEAREST);
  // Edge pixels of a single image continue outwards, so smooth sampling
  // does not fade its border; the area's own edges bound the drawing.
  // Spaced copies of a texture show nothing beyond their edges.
  cairo_pattern_set_extend(pattern.get(), beyond == Beyond::kRepeat ? CAIRO_EXTEND_REPEAT
                                          : beyond == Beyond::kPad  ? CAIRO_EXTEND_PAD
                                                                    : CAIRO_EXTEND_NONE);

  cairo_surface_flush(layer.surface);
  cairo_set_antialias(cr.get(), internal::Antialias(antialias_));
  cairo_set_source(cr.get(), pattern.get());
  cairo_set_fill_rule(cr.get(), internal::Rule(area.fill_rule()));
  internal::SetPath(cr.get(), area);
  cairo_fill(cr.get());
  ++raster_operations_;
  cairo_surface_flush(view.get());
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_status(view.get()) != CAIRO_STATUS_SUCCESS)
    ++recoveries_;  // the view is thrown away; the layer's surface is untouched
  cairo_surface_mark_dirty(layer.surface);
}

void Graphics::PaintSpacedTexture(const Path& area, const TextureBrush& brush) {
  const Image& image = *brush.image;
  const double w = image.width(), h = image.height();
  const double pw = std::max(brush.period.x, w), ph = std::max(brush.period.y, h);
  const std::optional<Matrix> from_device = internal::PatternMatrix(brush.transform);
  const std::optional<Rect> bounds = area.Bounds();
  if (!from_device || w == 0 || h == 0 || !std::isfinite(pw) || !std::isfinite(ph)) return Skip();
  if (!bounds) return;
  // The device pixels that can show a copy: the area within the clip and
  // the layer drawn on.
  const Rect visible = VisibleClipBounds();
  const Layer layer = CurrentLayer();
  const double left = std::max({bounds->x, visible.x, double(layer.left)});
  const double top = std::max({bounds->y, visible.y, double(layer.top)});
  const double right = std::min({bounds->x + bounds->width, visible.x + visible.width, double(layer.right)});
  const double bottom = std::min({bounds->y + bounds->height, visible.y + visible.height, double(layer.bottom)});
  if (!(left < right) || !(top < bottom)) return;
  double min_u = 0, max_u = 0, min_v = 0, max_v = 0;
  bool first = true;
  for (Point c : {Point{left, top}, Point{right, top}, Point{left, bottom}, Point{right, bottom}}) {
    const Point p = from_device->Map(c);
    min_u = first ? p.x : std::min(min_u, p.x);
    max_u = first ? p.x : std::max(max_u, p.x);
    min_v = first ? p.y : std::min(min_v, p.y);
    max_v = first ? p.y : std::max(max_v, p.y);
    first = false;
  }
  // Copy (i, j) covers [i pw, i pw + w] x [j ph, j ph + h]; a pixel more
  // on each side covers smooth sampling.
  const double i0 = std::ceil((min_u - 1 - w) / pw), i1 = std::floor((max_u + 1) / pw);
  const double j0 = std::ceil((min_v - 1 - h) / ph), j1 = std::floor((max_v + 1) / ph);
  if (!std::isfinite(i0) || !std::isfinite(i1) || !std::isfinite(j0) || !std::isfinite(j1)) return Skip();
  if (i0 > i1 || j0 > j1) return;
  // Few copies are painted one by one. Many copies are painted from the
  // image padded to one period and repeated, which scales the period to
  // whole pixels.
  if ((i1 - i0 + 1) * (j1 - j0 + 1) <= limits::kMaxSpacedTileCopies) {
    const Matrix& t = brush.transform;
    for (double j = j0; j <= j1; ++j) {
      for (double i = i0; i <= i1; ++i) {
        const Matrix m{t.a, t.b, t.c, t.d, t.e + t.a * i * pw + t.c * j * ph, t.f + t.b * i * pw + t.d * j * ph};
        PaintImage(area, image, m, Beyond::kNothing, brush.sampling);
      }
    }
    return;
  }
  // A period too long to pad is first shrunk with the image.
  const Image* source = &image;
  std::unique_ptr<Image> reduced;
  const double f = std::min({1.0, limits::kMaxPaddedTileSide / pw, limits::kMaxPaddedTileSide / ph});
  double ku = 1, kv = 1;  // source pixels per image pixel
  if (f < 1) {
    const int rw = std::max(1, int(w * f)), rh = std::max(1, int(h * f));
    reduced = image.Reduced(rw, rh);
    if (reduced == nullptr) return Skip();
    source = reduced.get();
    ku = rw / w;
    kv = rh / h;
  }
  const int padded_w = std::max(source->width(), int(std::min(std::ceil(pw * ku), double(limits::kMaxPaddedTileSide))));
  const int padded_h = std::max(source->height(), int(std::min(std::ceil(ph * kv), double(limits::kMaxPaddedTileSide))));
  std::unique_ptr<Image> padded = Image::Create(padded_w, padded_h);
  if (padded == nullptr) return Skip();
  for (int y = 0; y < source->height(); ++y)
    std::memcpy(padded->Row(y), source->Row(y), size_t(source->width()) * Image::kBytesPerPixel);
  // padded_w pixels of the padded image are one period.
  const double sx = pw / padded_w, sy = ph / padded_h;
  const Matrix& t = brush.transform;
  PaintImage(area, *padded, Matrix{t.a * sx, t.b * sx, t.c * sy, t.d * sy, t.e, t.f}, Beyond::kRepeat,
             brush.sampling);
}

}  // namespace quarvel::draw
