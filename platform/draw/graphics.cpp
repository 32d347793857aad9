#include "platform/draw/graphics.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "base/limits.h"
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
  // Replacing the source makes the context let go of the last pattern and what it refers to.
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
  // The new context has no saves, so a single frame remains and each clip path is marked kNoSave.
  // A later PopFrame() for a frame opened before the failure then finds one entry and does
  // nothing.
  frame_saves_.assign(1, 0);
  clip_saves_.assign(clip_.size(), kNoSave);
  ApplyClip(cr_);
}

// Restores the current frame's clip saves and marks their paths kNoSave. clip_ itself is left
// alone; ResetClip() and SetClip() go on to replace it.
void Graphics::DropFrameSaves() {
  const size_t frame = frame_saves_.size() - 1;
  for (size_t i = 0; i < frame_saves_.back(); ++i) cairo_restore(cr_);
  frame_saves_.back() = 0;
  for (size_t& save : clip_saves_) {
    if (save == frame) save = kNoSave;
  }
}

void Graphics::PopFrame() {
  if (frame_saves_.size() < 2) return;
  DropFrameSaves();
  frame_saves_.pop_back();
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
  {
    const NearClip near(*this, path.Bounds());
    cairo_set_fill_rule(cr_, internal::Rule(path.fill_rule()));
    internal::SetPath(cr_, path);
    cairo_fill(cr_);
  }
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
  // Lengths of the mapped unit vectors, so turning does not count as shrinking: a = 0, b = 1 still
  // gives su = 1.
  const double su = std::hypot(t.a, t.b), sv = std::hypot(t.c, t.d);
  if (brush.sampling != Sampling::kSmooth || !std::isfinite(su) || !std::isfinite(sv) || (su >= 0.5 && sv >= 0.5))
    return brush;
  const int w = image.width(), h = image.height();
  // A width of 10 at su = 0.26 becomes 3. The lower bound of 1 keeps tiny scales from asking for
  // an empty image.
  const int rw = su < 0.5 ? int(std::clamp(std::lround(w * su), 1L, long(w))) : w;
  const int rh = sv < 0.5 ? int(std::clamp(std::lround(h * sv), 1L, long(h))) : h;
  if (rw == w && rh == h) return brush;
  reduced = image.Reduced(rw, rh);
  if (reduced == nullptr) return brush;
  const double kx = double(w) / rw, ky = double(h) / rh;
  TextureBrush out = brush;
  out.image = reduced.get();
  // Uses the ratio of the rounded sizes, not 1 / su, so the tile covers exactly its old area: 10
  // pixels reduced to 3 give kx = 10 / 3.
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
  // Calls Skip() even when the stroke itself was drawn.
  if (dash_ignored) Skip();
  End();
}

namespace {

bool SameSegments(const Path& a, const Path& b) {
  if (a.fill_rule() != b.fill_rule() || a.segments().size() != b.segments().size()) return false;
  return std::equal(a.segments().begin(), a.segments().end(), b.segments().begin(),
                    [](const Path::Segment& x, const Path::Segment& y) {
                      return x.verb == y.verb && x.end.x == y.end.x && x.end.y == y.end.y &&
                             x.control1.x == y.control1.x && x.control1.y == y.control1.y &&
                             x.control2.x == y.control2.x && x.control2.y == y.control2.y;
                    });
}

// The rectangle a path is when it is one closed axis-aligned figure of
// four corners (a closing line back to the start allowed).
std::optional<Rect> AxisRectangle(const Path& path) {
  const auto& s = path.segments();
  size_t n = s.size();
  // The shortest rectangle is a move, three lines and a close. A sixth segment must be a line back
  // to the start.
  if (n < 5 || s[0].verb != Path::Verb::kMove || s[n - 1].verb != Path::Verb::kClose) return std::nullopt;
  --n;
  if (n == 5 && s[4].verb == Path::Verb::kLine && s[4].end.x == s[0].end.x && s[4].end.y == s[0].end.y) --n;
  if (n != 4) return std::nullopt;
  for (size_t i = 1; i < 4; ++i) {
    if (s[i].verb != Path::Verb::kLine) return std::nullopt;
  }
  const Point p0 = s[0].end, p1 = s[1].end, p2 = s[2].end, p3 = s[3].end;
  // (0,0), (10,0), (10,5), (0,5) passes as across, the same corners the other way round as down.
  // The comparisons are exact, so a slightly turned rectangle is refused.
  const bool across = p0.y == p1.y && p1.x == p2.x && p2.y == p3.y && p3.x == p0.x;
  const bool down = p0.x == p1.x && p1.y == p2.y && p2.x == p3.x && p3.y == p0.y;
  if (!across && !down) return std::nullopt;
  const double x0 = std::min(p0.x, p2.x), x1 = std::max(p0.x, p2.x);
  const double y0 = std::min(p0.y, p2.y), y1 = std::max(p0.y, p2.y);
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

bool Graphics::IntersectClip(const Path& path) { return IntersectClipWith(path, nullptr); }

bool Graphics::IntersectClip(Path&& path) { return IntersectClipWith(path, &path); }

bool Graphics::IntersectClipWith(const Path& path, Path* movable) {
  if (!path.valid()) {
    Skip();
    return true;
  }
  auto& entries = clip_.entries_;
  const ClipRegion::Entry* last = entries.empty() ? nullptr : entries.back().get();
  if (last != nullptr && last->antialias == antialias_ && SameSegments(last->path, path)) return true;
  std::optional<Rect> merged;
  const Path* applied = &path;  // what cairo is given: path, or the clip's own copy of it
  if (last != nullptr && last->antialias == antialias_) {
    const std::optional<Rect> a = AxisRectangle(last->path);
    const std::optional<Rect> b = a ? AxisRectangle(path) : std::nullopt;
    if (a && b) {
      const double x0 = std::max(a->x, b->x), y0 = std::max(a->y, b->y);
      const double x1 = std::min(a->x + a->width, b->x + b->width), y1 = std::min(a->y + a->height, b->y + b->height);
      merged = Rect{x0, y0, std::max(x1 - x0, 0.0), std::max(y1 - y0, 0.0)};
    }
  }
  if (merged) {
    Path rect;
    rect.AddRect(*merged);
    entries.back() = std::make_shared<const ClipRegion::Entry>(ClipRegion::Entry{rect, antialias_, {}});
  } else if (entries.size() >= limits::kMaxClipPaths) {
    Skip();
    return false;
  } else {
    std::vector<ClipRegion::Figure> figures = IndexFigures(path);
    auto entry = std::make_shared<ClipRegion::Entry>(
        ClipRegion::Entry{movable != nullptr ? std::move(*movable) : path, antialias_, std::move(figures)});
    // A path built up segment by segment has room to spare; the clip keeps
    // it as long as it lasts.
    if (movable != nullptr) entry->path.Compact();
    applied = &entry->path;
    entries.push_back(std::move(entry));
    cairo_save(cr_);
    clip_saves_.push_back(frame_saves_.size() - 1);
    ++frame_saves_.back();
  }
  Begin();
  cairo_set_fill_rule(cr_, internal::Rule(applied->fill_rule()));
  internal::SetPath(cr_, *applied);
  cairo_clip(cr_);
  ++raster_operations_;
  End();
  return true;
}

void Graphics::ResetClip() {
  // The restores come first; one made after the reset would bring an older clip back.
  DropFrameSaves();
  clip_ = ClipRegion();
  clip_saves_.clear();
  cairo_reset_clip(cr_);
}

void Graphics::SetClip(const ClipRegion& region) {
  if (region == clip_) return;
  const auto& now = clip_.entries_;
  const auto& to = region.entries_;
  const size_t n = now.size(), k = to.size();
  size_t common = 0;
  while (common < n && common < k && now[common] == to[common]) ++common;
  // Fewer of the same paths, each applied after a save in this frame: the
  // saves are restored, the latest first.
  const size_t frame = frame_saves_.size() - 1;
  // With four paths in force and a region of the first two, k = 2 and n = 4, so two restores do.
  // One path saved in another frame, or marked kNoSave, forces the full replay below.
  bool restorable = common == k;
  for (size_t i = k; restorable && i < n; ++i) restorable = clip_saves_[i] == frame;
  if (restorable) {
    for (size_t i = k; i < n; ++i) cairo_restore(cr_);
    frame_saves_.back() -= n - k;
    clip_saves_.resize(k);
    // Set before End(), which rebuilds the clip from clip_ if the context has failed.
    clip_ = region;
    End();
    return;
  }
  // Otherwise every path is applied anew. Saves of the paths both clips
  // begin with stay good (a save holds the clip of the paths before it).
  DropFrameSaves();
  clip_saves_.resize(common);
  // The replayed paths have no saves of their own, so dropping them later means another replay.
  clip_saves_.resize(k, kNoSave);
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
