// Drawing onto a bitmap: filling and stroking paths, clipping, images.
//
// Every call checks its input before the rasteriser sees it: a path with a
// non-finite point, a transform that cannot be inverted, an invalid pen or
// an empty image makes that one call be skipped (and counted), while all
// later drawing goes on as usual. Coordinates are clamped to the
// rasteriser's range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/draw/bitmap.h"
#include "platform/draw/brush.h"
#include "platform/draw/clip_region.h"
#include "platform/draw/color.h"
#include "platform/draw/geometry.h"
#include "platform/draw/group.h"
#include "platform/draw/image.h"
#include "platform/draw/mask.h"
#include "platform/draw/path.h"
#include "platform/draw/pen.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_pattern cairo_pattern_t;

namespace quarvel::draw {

class Graphics {
 public:
  // Draws onto target, which must outlive this object.
  explicit Graphics(Bitmap& target);
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  // Anti-aliased edges (the default) or aliased ones, where a pixel is
  // painted exactly when its centre is inside. Applies to fills, strokes,
  // image edges and to clips intersected from now on.
  void SetAntialias(bool on) { antialias_ = on; }
  bool antialias() const { return antialias_; }

  // How what is drawn from now on combines with what lies below it: the
  // blend mode of every fill, stroke, image and mask (inside a knockout
  // group drawing replaces instead). Normal by default.
  void SetBlendMode(BlendMode mode) { blend_ = mode; }
  BlendMode blend_mode() const { return blend_; }

  void FillPath(const Path& path, const Brush& brush);
  void FillRect(const Rect& rect, const Brush& brush);
  void StrokePath(const Path& path, const Pen& pen);
  // The stroke painted with the brush instead of the pen's colour; a brush
  // that cannot be a stroke's source (an image texture, a mesh with a
  // lookup table) leaves the pen's colour.
  void StrokePath(const Path& path, const Pen& pen, const Brush& brush);

  // The clip becomes its intersection with the path's inside (by the
  // path's fill rule). An empty path leaves nothing visible.
  // False when the clip was left as it is because its region already
  // holds limits::kMaxClipPaths paths (the call is then counted as
  // skipped). A rectangle clipped by a rectangle keeps one path, their
  // intersection; a path the same as the last one changes nothing.
  bool IntersectClip(const Path& path);
  // The same, keeping path itself (no copy) when the clip holds it.
  bool IntersectClip(Path&& path);
  void ResetClip();
  ClipRegion GetClip() const { return clip_; }
  void SetClip(const ClipRegion& region);
  // The part of the bitmap that the clip leaves visible, as a bounding
  // rectangle; width and height 0 when nothing is visible.
  Rect VisibleClipBounds() const;

  // Draws the image into the rectangle.
  void DrawImage(const Image& image, const Rect& dest, Sampling sampling,
                 const ColorKey* key = nullptr);
  // Draws the image onto the parallelogram whose upper-left, upper-right
  // and lower-left corners are given; with a key, the pixels it matches
  // are left out.
  void DrawImage(const Image& image, Point upper_left, Point upper_right, Point lower_left,
                 Sampling sampling, const ColorKey* key = nullptr);

  // Paints the brush through the mask placed onto the parallelogram whose
  // upper-left, upper-right and lower-left corners are given: each pixel
  // gets the brush at the mask's coverage there.
  void FillMask(const Mask& mask, Point upper_left, Point upper_right, Point lower_left, const Brush& brush,
                Sampling sampling);

  // A mask placed with its upper-left corner on a whole pixel.
  struct PlacedMask {
    const Mask* mask = nullptr;
    int x = 0;
    int y = 0;
  };
  // Paints the brush through each mask at its place, unscaled (glyphs
  // rasterised once and placed many times). False, with nothing drawn,
  // for a brush that masks cannot carry (an image texture).
  bool FillMasks(std::span<const PlacedMask> masks, const Brush& brush);

  // Transparency groups. What is drawn from BeginGroup to the matching
  // EndGroup goes onto a layer of its own, which EndGroup puts onto what
  // lies below by the group's style, within the clip current then. A
  // layer of a group that is not isolated starts as a copy of what lies
  // below (so blend modes inside it see that backdrop) when the group is
  // put down normally; such a group draws without knockout. Groups nest; past
  // limits::kMaxOpenGroups open ones, further groups draw straight onto
  // the layer around them. An EndGroup without a group does nothing. The
  // blend mode set outside a group is kept and comes back at its end.
  void BeginGroup(const GroupStyle& style);
  void EndGroup();
  size_t open_groups() const { return groups_.size(); }

  // Calls refused for invalid input since construction.
  size_t skipped() const { return skipped_; }
  // Operations handed to the rasteriser since construction: fills,
  // strokes, clip intersections, image views and layers put down. A
  // measure of the work calls caused, which hostile geometry must not
  // multiply.
  size_t raster_operations() const { return raster_operations_; }
  // Times the rasteriser still got into an error state and was set up
  // anew (with the clip restored); validation should keep this at 0.
  size_t recoveries() const { return recoveries_; }

 private:
  // path, moved from movable (the same object) when that is given.
  bool IntersectClipWith(const Path& path, Path* movable);
  void Begin();
  void End();
  void Skip() { ++skipped_; }
  void ApplyClip(cairo_t* cr) const;
  // The rasteriser works through every segment of every clip path for each
  // drawing. While a fill of the given bounds is drawn, a clip path of many
  // figures is replaced by those of its figures that come near the bounds
  // (the others cover no pixel the fill can touch); an object of this
  // type, while it lives, holds such a reduced clip on the context.
  static std::vector<ClipRegion::Figure> IndexFigures(const Path& path);
  class NearClip {
   public:
    NearClip(Graphics& g, const std::optional<Rect>& bounds);
    ~NearClip();
    NearClip(const NearClip&) = delete;
    NearClip& operator=(const NearClip&) = delete;

   private:
    cairo_t* cr_ = nullptr;  // saved when the clip was reduced
  };
  // Clip paths are applied after a save of the rasteriser's state, so that
  // going back to a clip of fewer paths (the end of a nested state, of a
  // shading's box) restores saves instead of replaying every path.
  // clip_saves_[i] is the frame whose save was made just before
  // clip_.entries_[i] was applied, or kNoSave. Frame 0 is the bitmap; each
  // layer pushed opens one above, whose saves must all be restored before
  // the layer is popped. frame_saves_ counts the saves open in each frame.
  static constexpr size_t kNoSave = static_cast<size_t>(-1);
  std::vector<size_t> clip_saves_;
  std::vector<size_t> frame_saves_{0};
  // Restores every save of the current frame (the clip goes back to the
  // frame's own); their entries keep no save.
  void DropFrameSaves();
  // A layer was pushed; a layer is about to be popped.
  void PushFrame() { frame_saves_.push_back(0); }
  void PopFrame();
  // The pixels drawing lands on: the bitmap, or the layer of the innermost
  // open group. Layer pixel (x + offset_x, y + offset_y) is bitmap pixel
  // (x, y), for x in [left, right) and y in [top, bottom).
  struct Layer {
    cairo_surface_t* surface = nullptr;
    uint8_t* data = nullptr;
    int stride = 0;
    int format = 0;  // a cairo_format_t
    int left = 0, top = 0, right = 0, bottom = 0;
    int offset_x = 0, offset_y = 0;
  };
  Layer CurrentLayer() const;
  // The whole bitmap pixels [x0, x1) x [y0, y1) that filling the area can
  // touch: within its bounds, the clip and the layer drawn on; nothing when
  // none.
  struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  std::optional<PixelBox> TouchedPixels(const Path& area) const;
  struct OpenGroup {
    bool layered = false;  // pushed as a layer; else drawn straight through
    bool backdrop = false;  // the layer started as a copy of what lay below
    BlendMode outer_blend = BlendMode::kNormal;  // SetBlendMode's before the group
    bool knockout = false;
    BlendMode blend = BlendMode::kNormal;
    double opacity = 1;
    const Mask* soft_mask = nullptr;
    int mask_x = 0, mask_y = 0;
    uint8_t mask_outside = 0;
    // A knockout group that is not isolated: its backdrop as it began.
    std::shared_ptr<cairo_pattern_t> initial;
    // The clip when the layer was pushed, which popping it brings back.
    ClipRegion clip;
  };
  // Whether drawing now goes into a knockout group (and not already
  // through KnockoutDraw).
  bool InKnockout() const;
  // Inside a knockout group: draw paints onto the group's initial backdrop,
  // which then replaces the layer where shape (stroked with pen when given)
  // covers it.
  void KnockoutDraw(const Path& shape, const Pen* pen, const std::function<void()>& draw);
  bool knockout_element_ = false;
  // The operator drawing composites with: replacing in a knockout layer,
  // else over what is there. A cairo_operator_t.
  int DrawOperator() const;
  // What lies beyond the image's edges when it fills an area: its edge
  // pixels continued, the image repeated, or nothing.
  enum class Beyond : uint8_t { kPad, kRepeat, kNothing };
  // Fills area with the image placed by to_device (image pixels to
  // bitmap pixels).
  void PaintImage(const Path& area, const Image& image, const Matrix& to_device, Beyond beyond,
                  Sampling sampling);
  // The same within the bitmap pixels [x0, x1) x [y0, y1); from_device
  // maps bitmap pixels to image pixels.
  void PaintImageTile(const Layer& layer, const Path& area, const Image& image, const Matrix& from_device,
                      Beyond beyond, Sampling sampling, int x0, int y0, int x1, int y1);
  // The brush with its image reduced in size when it is drawn strongly
  // shrunk; reduced holds the new image.
  static TextureBrush ShrunkTexture(const TextureBrush& brush, std::unique_ptr<Image>& reduced);
  // A texture whose copies stand apart.
  void PaintSpacedTexture(const Path& area, const TextureBrush& brush);
  // A mesh coloured through its lookup table: its values are rasterised
  // as grey over the pixels the area can touch, then looked up.
  void PaintLookupMesh(const Path& area, const MeshBrush& brush);

  Bitmap& target_;
  cairo_t* cr_;
  ClipRegion clip_;
  bool antialias_ = true;
  BlendMode blend_ = BlendMode::kNormal;
  std::vector<OpenGroup> groups_;
  size_t skipped_ = 0;
  size_t raster_operations_ = 0;
  size_t recoveries_ = 0;
};

}  // namespace quarvel::draw
