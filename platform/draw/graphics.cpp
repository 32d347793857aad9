#include "platform/draw/graphics.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/draw/cairo_util.h"
#include "platform/draw/replay.h"

namespace quarvel::draw {

Graphics::Graphics(Bitmap& target) : target_(target), cr_(cairo_create(target.surface())) {}

Graphics::~Graphics() { cairo_destroy(cr_); }

void Graphics::Begin() {
  // Pixels may have been written through the bitmap's rows since the last
  // call.
  cairo_surface_mark_dirty(cairo_get_target(cr_));
  cairo_set_antialias(cr_, internal::Antialias(antialias_));
  cairo_set_operator(cr_, cairo_operator_t(DrawOperator()));
}

void Graphics::End() {
  cairo_new_path(cr_);
  cairo_set_source_rgb(cr_, 0, 0, 0);
  cairo_surface_t* surface = cairo_get_target(cr_);
  cairo_surface_flush(surface);
  if (cairo_status(cr_) == CAIRO_STATUS_SUCCESS &&
      cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
    return;
  // An error in the context or its surface is sticky and would blank
  // every later call: start over on a fresh surface over the same pixels,
  // with the same clip.
  ++recoveries_;
  // The open groups' layers go with the old context.
  for (OpenGroup& group : groups_) group.layered = false;
  cairo_destroy(cr_);
  cr_ = cairo_create(target_.surface());
  ApplyClip(cr_);
}

void Graphics::ApplyClip(cairo_t* cr) const {
  cairo_reset_clip(cr);
  for (const auto& entry : clip_.entries_) {
    cairo_set_antialias(cr, internal::Antialias(entry->antialias));
    cairo_set_fill_rule(cr, internal::Rule(entry->path.fill_rule()));
    internal::SetPath(cr, entry->path);
    cairo_clip(cr);
  }
}

void Graphics::FillPath(const Path& path, const Brush& brush) {
  if (!path.valid()) return Skip();
  if (InKnockout()) return KnockoutDraw(path, nullptr, [&] { FillPath(path, brush); });
  if (const auto* given = std::get_if<TextureBrush>(&brush)) {
    if (given->image == nullptr) return Skip();
    std::unique_ptr<Image> reduced;
    const TextureBrush texture = ShrunkTexture(*given, reduced);
    if (!texture.repeat) return PaintImage(path, *texture.image, texture.transform, Beyond::kNothing, texture.sampling);
    if (texture.period.x > texture.image->width() || texture.period.y > texture.image->height())
      return PaintSpacedTexture(path, texture);
    return PaintImage(path, *texture.image, texture.transform, Beyond::kRepeat, texture.sampling);
  }
  if (const auto* mesh = std::get_if<MeshBrush>(&brush); mesh != nullptr && mesh->mesh != nullptr &&
                                                          !mesh->mesh->lookup.empty()) {
    return PaintLookupMesh(path, *mesh);
  }
  internal::PatternPtr pattern = internal::MakePattern(brush);
  if (pattern == nullptr) return Skip();
  Begin();
  cairo_set_source(cr_, pattern.get());
  cairo_set_fill_rule(cr_, internal::Rule(path.fill_rule()));
  internal::SetPath(cr_, path);
  cairo_fill(cr_);
  ++raster_operations_;
  End();
}

TextureBrush Graphics::ShrunkTexture(const TextureBrush& brush, std::unique_ptr<Image>& reduced) {
  // A texture drawn at under half its size is first reduced by averaging
  // whole boxes of pixels: the rasteriser's own filter for strong
  // shrinking reaches past each pixel's box and blurs small tiles (which
  // are rendered at a multiple of their size).
  const Image& image = *brush.image;
  const Matrix& t = brush.transform;
  const double su = std::hypot(t.a, t.b), sv = std::hypot(t.c, t.d);
  if (brush.sampling != Sampling::kSmooth || !std::isfinite(su) || !std::isfinite(sv) || (su >= 0.5 && sv >= 0.5))
    return brush;
  const int w = image.width(), h = image.height();
  const int rw = su < 0.5 ? int(std::clamp(std::lround(w * su), 1L, long(w))) : w;
  const int rh = sv < 0.5 ? int(std::clamp(std::lround(h * sv), 1L, long(h))) : h;
  if (rw == w && rh == h) return brush;
  reduced = image.Reduced(rw, rh);
  if (reduced == nullptr) return brush;
  const double kx = double(w) / rw, ky = double(h) / rh;
  TextureBrush out = brush;
  out.image = reduced.get();
  out.transform = Matrix{t.a * kx, t.b * kx, t.c * ky, t.d * ky, t.e, t.f};
  out.period = Point{brush.period.x / kx, brush.period.y / ky};
  return out;
}

void Graphics::FillRect(const Rect& rect, const Brush& brush) {
  Path path;
  path.AddRect(rect);
  FillPath(path, brush);
}

void Graphics::StrokePath(const Path& path, const Pen& pen) { StrokePath(path, pen, SolidBrush{pen.color}); }

void Graphics::StrokePath(const Path& path, const Pen& pen, const Brush& brush) {
  if (!path.valid()) return Skip();
  if (InKnockout()) return KnockoutDraw(path, &pen, [&] { StrokePath(path, pen, brush); });
  internal::PatternPtr pattern =
      std::holds_alternative<SolidBrush>(brush) ? nullptr : internal::MakePattern(brush);
  Begin();
  bool dash_ignored = false;
  if (internal::SetPen(cr_, pen, &dash_ignored)) {
    if (pattern != nullptr) cairo_set_source(cr_, pattern.get());
    internal::SetPath(cr_, path);
    cairo_stroke(cr_);
    ++raster_operations_;
  } else {
    Skip();
  }
  if (dash_ignored) Skip();
  End();
}

void Graphics::IntersectClip(const Path& path) {
  if (!path.valid()) return Skip();
  clip_.entries_.push_back(
      std::make_shared<const ClipRegion::Entry>(ClipRegion::Entry{path, antialias_}));
  Begin();
  cairo_set_fill_rule(cr_, internal::Rule(path.fill_rule()));
  internal::SetPath(cr_, path);
  cairo_clip(cr_);
  ++raster_operations_;
  End();
}

void Graphics::ResetClip() {
  clip_ = ClipRegion();
  cairo_reset_clip(cr_);
}

void Graphics::SetClip(const ClipRegion& region) {
  if (region == clip_) return;
  clip_ = region;
  ApplyClip(cr_);
  End();
}

Rect Graphics::VisibleClipBounds() const {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
  return {x1, y1, x2 - x1, y2 - y1};
}

}  // namespace quarvel::draw
