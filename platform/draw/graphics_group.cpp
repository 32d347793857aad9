// Transparency groups: layers pushed onto the rasteriser's context and put
// down with a blend operator, an opacity and a soft mask.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "base/limits.h"
#include "platform/draw/cairo_util.h"
#include "platform/draw/graphics.h"
#include "platform/draw/mask.h"
#include "platform/draw/replay.h"

namespace quarvel::draw {

namespace internal {

// Maps blend modes to cairo operators and runs transparency groups as a stack of records kept
// beside cairo's own stack of layers. Opening a group saves the clip and blend mode and pushes a
// layer if one is needed; closing it pops that layer and paints it through its opacity and mask.
// Groups without a layer still get a record, so that begin and end pair up, and searches for the
// current layer's group walk past them. Drawings in a knockout group pass through a temporary
// layer that then replaces what they cover.
cairo_operator_t BlendOperator(BlendMode mode) {
  switch (mode) {
    case BlendMode::kNormal: return CAIRO_OPERATOR_OVER;
    case BlendMode::kMultiply: return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::kScreen: return CAIRO_OPERATOR_SCREEN;
    case BlendMode::kOverlay: return CAIRO_OPERATOR_OVERLAY;
    case BlendMode::kDarken: return CAIRO_OPERATOR_DARKEN;
    case BlendMode::kLighten: return CAIRO_OPERATOR_LIGHTEN;
    case BlendMode::kColorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
    case BlendMode::kColorBurn: return CAIRO_OPERATOR_COLOR_BURN;
    case BlendMode::kHardLight: return CAIRO_OPERATOR_HARD_LIGHT;
    case BlendMode::kSoftLight: return CAIRO_OPERATOR_SOFT_LIGHT;
    case BlendMode::kDifference: return CAIRO_OPERATOR_DIFFERENCE;
    case BlendMode::kExclusion: return CAIRO_OPERATOR_EXCLUSION;
    case BlendMode::kHue: return CAIRO_OPERATOR_HSL_HUE;
    case BlendMode::kSaturation: return CAIRO_OPERATOR_HSL_SATURATION;
    case BlendMode::kColor: return CAIRO_OPERATOR_HSL_COLOR;
    case BlendMode::kLuminosity: return CAIRO_OPERATOR_HSL_LUMINOSITY;
  }
  return CAIRO_OPERATOR_OVER;
}

}  // namespace internal

void Graphics::BeginGroup(const GroupStyle& style) {
  OpenGroup group;
  group.knockout = style.knockout;
  group.blend = style.blend;
  // NaN is tested apart because clamp would let it through; it counts as opaque. Otherwise 1.7
  // becomes 1 and -0.2 becomes 0.
  group.opacity = std::isnan(style.opacity) ? 1.0 : std::clamp(style.opacity, 0.0, 1.0);
  group.soft_mask = style.soft_mask;
  group.mask_x = style.mask_x;
  group.mask_y = style.mask_y;
  group.mask_outside = style.mask_outside;
  const bool plain = style.blend == BlendMode::kNormal && group.opacity == 1.0 && style.soft_mask == nullptr &&
                     !style.knockout;
  // A plain group that is not isolated looks the same drawn straight through, so it gets no layer.
  // The limit counts open records, with or without layers.
  group.layered = (style.isolated || !plain) && groups_.size() < limits::kMaxOpenGroups;
  if (!group.layered) group.knockout = false;
  // A group that is not isolated composites onto its backdrop; its layer
  // starts as a copy of that, and is put down by weighing it against what
  // lies below, which is exact for normal blending.
  group.backdrop = group.layered && !style.isolated && style.blend == BlendMode::kNormal;
  group.outer_blend = blend_;
  if (group.layered) group.clip = clip_;
  // This stores a copy, so later changes to the record must go through groups_.back(), as the one
  // to initial does.
  groups_.push_back(group);
  blend_ = BlendMode::kNormal;
  if (!group.layered) return;
  Begin();
  // Fetched before the push, after which cairo would return the new layer instead. The extra
  // reference is released once the backdrop has been copied.
  cairo_surface_t* below = cairo_get_group_target(cr_);
  cairo_surface_reference(below);
  cairo_push_group_with_content(cr_, CAIRO_CONTENT_COLOR_ALPHA);
  PushFrame();
  if (group.backdrop) {
    cairo_surface_flush(below);
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr_, below, 0, 0);
    cairo_paint(cr_);
    ++raster_operations_;
    // Each drawing of a knockout group composites with this backdrop
    // alone; a copy of it is kept.
    if (group.knockout) {
      cairo_surface_t* layer = cairo_get_group_target(cr_);
      cairo_surface_flush(layer);
      cairo_surface_t* copy = cairo_surface_create_similar_image(layer, CAIRO_FORMAT_ARGB32,
                                                                 cairo_image_surface_get_width(layer),
                                                                 cairo_image_surface_get_height(layer));
      double dx = 0, dy = 0;
      cairo_surface_get_device_offset(layer, &dx, &dy);
      // With the layer's device offset, the copy lines up with the same bitmap pixels when it is
      // later used as a source.
      cairo_surface_set_device_offset(copy, dx, dy);
      cairo_t* c = cairo_create(copy);
      cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
      cairo_set_source_surface(c, layer, 0, 0);
      cairo_paint(c);
      cairo_destroy(c);
      // The pattern holds its own reference to the copy, and shared ownership lets OpenGroup
      // records be copied without freeing it early.
      groups_.back().initial = std::shared_ptr<cairo_pattern_t>(cairo_pattern_create_for_surface(copy),
                                                                cairo_pattern_destroy);
      cairo_surface_destroy(copy);
    }
  }
  cairo_surface_destroy(below);
  End();
}

// The innermost layered group decides, so a normal layer nested in a knockout group draws
// normally. The early false keeps a drawing already inside KnockoutDraw from entering it again.
bool Graphics::InKnockout() const {
  if (knockout_element_) return false;
  for (auto it = groups_.rbegin(); it != groups_.rend(); ++it) {
    if (it->layered) return it->knockout;
  }
  return false;
}

// Renders one drawing on a temporary layer, then uses that layer as the source for filling or
// stroking the drawing's own shape on the group's layer.
void Graphics::KnockoutDraw(const Path& shape, const Pen* pen, const std::function<void()>& draw) {
  const OpenGroup* group = nullptr;
  for (auto it = groups_.rbegin(); it != groups_.rend() && group == nullptr; ++it) {
    if (it->layered) group = &*it;
  }
  if (group == nullptr || !shape.valid()) return draw();
  // The drawing goes onto the group's initial backdrop (nothing for an
  // isolated group) with its own blend mode...
  Begin();
  const ClipRegion pushed = clip_;
  cairo_push_group_with_content(cr_, CAIRO_CONTENT_COLOR_ALPHA);
  PushFrame();
  if (group->initial != nullptr) {
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    cairo_set_source(cr_, group->initial.get());
    cairo_paint(cr_);
    ++raster_operations_;
  }
  End();
  // While this is set, DrawOperator returns the real blend operator instead of SOURCE, so the
  // drawing blends with the initial backdrop.
  knockout_element_ = true;
  draw();
  knockout_element_ = false;
  // ...and that replaces the layer where the drawing's shape covers it.
  Begin();
  // Saves still open in the frame must go first: cairo_pop_group fails on a context with
  // unbalanced saves.
  PopFrame();
  internal::PatternPtr composed(cairo_pop_group(cr_));
  // Popping brought back the clip of the push; only a clip changed since
  // is applied anew.
  if (!(clip_ == pushed)) ApplyClip(cr_);
  // SOURCE weighs by coverage: at an edge pixel covered by a quarter, the result is a quarter new
  // drawing and three quarters old layer.
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  bool dash_ignored = false;
  if (pen == nullptr) {
    cairo_set_source(cr_, composed.get());
    cairo_set_fill_rule(cr_, internal::Rule(shape.fill_rule()));
    internal::SetPath(cr_, shape);
    cairo_fill(cr_);
  } else if (internal::SetPen(cr_, *pen, &dash_ignored)) {
    // Set after SetPen, so that the composed layer is the source whatever the pen set up.
    cairo_set_source(cr_, composed.get());
    internal::SetPath(cr_, shape);
    cairo_stroke(cr_);
  }
  ++raster_operations_;
  End();
}

void Graphics::EndGroup() {
  if (groups_.empty()) return;
  const OpenGroup group = groups_.back();
  // Removed before any painting, so that DrawOperator below already answers for the enclosing
  // group.
  groups_.pop_back();
  blend_ = group.outer_blend;
  if (!group.layered) return;
  Begin();
  PopFrame();
  internal::PatternPtr layer(cairo_pop_group(cr_));
  // Popping brought back the context of BeginGroup with its clip; the
  // clip is the one current now, applied anew only when it changed since.
  if (!(clip_ == group.clip)) ApplyClip(cr_);
  // A layer with a backdrop already contains what lies below, so OVER would composite that twice.
  // SOURCE at opacity 0.5 turns 100 below and 200 in the layer into 150.
  cairo_set_operator(cr_, group.backdrop ? CAIRO_OPERATOR_SOURCE : internal::BlendOperator(group.blend));
  cairo_set_source(cr_, layer.get());
  std::unique_ptr<Mask> faded;
  const Mask* mask = group.soft_mask;
  if (mask != nullptr && group.opacity < 1.0) {
    // cairo_mask takes no separate alpha, so the opacity goes into the mask: 0.5 becomes
    // lround(127.5) = 128. faded owns the result until the painting is done.
    faded = mask->Faded(uint8_t(std::lround(group.opacity * 255)));
    mask = faded.get();
  }
  // Tests the group's mask, not the faded one, so a failed fade ends in Skip rather than in
  // painting the layer unmasked.
  if (group.soft_mask != nullptr) {
    cairo_surface_t* surface = mask != nullptr ? mask->surface() : nullptr;
    if (surface != nullptr) {
      cairo_surface_mark_dirty(surface);
      internal::PatternPtr coverage(cairo_pattern_create_for_surface(surface));
      cairo_matrix_t m;
      // A pattern matrix maps drawing coordinates to mask pixels, hence the minus signs: with
      // mask_x 10, bitmap column 10 reads mask column 0.
      cairo_matrix_init_translate(&m, -group.mask_x, -group.mask_y);
      cairo_pattern_set_matrix(coverage.get(), &m);
      cairo_pattern_set_extend(coverage.get(), CAIRO_EXTEND_NONE);
      cairo_pattern_set_filter(coverage.get(), CAIRO_FILTER_NEAREST);
      cairo_mask(cr_, coverage.get());
      if (group.mask_outside > 0) {
        // Beyond the mask the layer shows at the mask's outside coverage.
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
        cairo_save(cr_);
        cairo_new_path(cr_);
        // Even-odd leaves the clip's extents minus the mask's rectangle. Where the mask reaches
        // past the extents, the existing clip still hides it.
        cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_rectangle(cr_, x1, y1, x2 - x1, y2 - y1);
        cairo_rectangle(cr_, group.mask_x, group.mask_y, mask->width(), mask->height());
        cairo_clip(cr_);
        // The faded mask does not reach here, so the opacity is multiplied in again: outside
        // coverage 51 at opacity 0.5 gives 0.2 * 0.5 = 0.1.
        cairo_paint_with_alpha(cr_, group.mask_outside / 255.0 * group.opacity);
        cairo_restore(cr_);
      }
    } else {
      Skip();
    }
  } else if (group.opacity < 1.0) {
    cairo_paint_with_alpha(cr_, group.opacity);
  } else {
    cairo_paint(cr_);
  }
  ++raster_operations_;
  cairo_set_operator(cr_, cairo_operator_t(DrawOperator()));
  End();
}

int Graphics::DrawOperator() const {
  if (knockout_element_) return internal::BlendOperator(blend_);
  for (auto it = groups_.rbegin(); it != groups_.rend(); ++it) {
    if (it->layered && it->knockout) return CAIRO_OPERATOR_SOURCE;
    // The innermost layer settles the question; a knockout group further out acts on that layer's
    // result, not on drawings within it.
    if (it->layered) break;
  }
  return internal::BlendOperator(blend_);
}

Graphics::Layer Graphics::CurrentLayer() const {
  Layer layer;
  // Groups without a layer do not count, as their drawing lands on the bitmap. Inside KnockoutDraw
  // the group target is its temporary layer, so that is what is returned.
  const bool grouped = std::any_of(groups_.begin(), groups_.end(), [](const OpenGroup& g) { return g.layered; });
  if (!grouped) {
    layer.surface = target_.surface();
    layer.data = target_.height() > 0 ? const_cast<Bitmap&>(target_).Row(0) : nullptr;
    layer.stride = int(target_.stride());
    layer.format = layer.surface != nullptr ? cairo_image_surface_get_format(layer.surface) : CAIRO_FORMAT_RGB24;
    layer.right = target_.width();
    layer.bottom = target_.height();
    return layer;
  }
  cairo_surface_t* surface = cairo_get_group_target(cr_);
  // The default Layer has an empty pixel range, so PaintImage finds nothing to paint.
  if (surface == nullptr || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return layer;
  // Pending drawing must reach memory before the pixels are accessed directly through data.
  cairo_surface_flush(surface);
  double dx = 0, dy = 0;
  cairo_surface_get_device_offset(surface, &dx, &dy);
  layer.surface = surface;
  layer.data = cairo_image_surface_get_data(surface);
  layer.stride = cairo_image_surface_get_stride(surface);
  layer.format = cairo_image_surface_get_format(surface);
  layer.offset_x = int(dx);
  layer.offset_y = int(dy);
  // The offset is the negated position of the layer's first pixel: offset (-30, -40) on a 100 x 50
  // layer gives left 30, top 40, right 130, bottom 90.
  layer.left = -layer.offset_x;
  layer.top = -layer.offset_y;
  layer.right = layer.left + cairo_image_surface_get_width(surface);
  layer.bottom = layer.top + cairo_image_surface_get_height(surface);
  // Without pixel memory the range is made empty, so that clamping to it leaves no pixels to
  // touch.
  if (layer.data == nullptr) layer.right = layer.left, layer.bottom = layer.top;
  return layer;
}

}  // namespace quarvel::draw
