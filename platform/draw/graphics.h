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
#include <memory>

#include "platform/draw/bitmap.h"
#include "platform/draw/brush.h"
#include "platform/draw/clip_region.h"
#include "platform/draw/color.h"
#include "platform/draw/geometry.h"
#include "platform/draw/image.h"
#include "platform/draw/path.h"
#include "platform/draw/pen.h"

typedef struct _cairo cairo_t;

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

  void FillPath(const Path& path, const Brush& brush);
  void FillRect(const Rect& rect, const Brush& brush);
  void StrokePath(const Path& path, const Pen& pen);

  // The clip becomes its intersection with the path's inside (by the
  // path's fill rule). An empty path leaves nothing visible.
  void IntersectClip(const Path& path);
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

  // Calls refused for invalid input since construction.
  size_t skipped() const { return skipped_; }
  // Times the rasteriser still got into an error state and was set up
  // anew (with the clip restored); validation should keep this at 0.
  size_t recoveries() const { return recoveries_; }

 private:
  void Begin();
  void End();
  void Skip() { ++skipped_; }
  void ApplyClip(cairo_t* cr) const;
  // What lies beyond the image's edges when it fills an area: its edge
  // pixels continued, the image repeated, or nothing.
  enum class Beyond : uint8_t { kPad, kRepeat, kNothing };
  // Fills area with the image placed by to_device (image pixels to
  // bitmap pixels).
  void PaintImage(const Path& area, const Image& image, const Matrix& to_device, Beyond beyond,
                  Sampling sampling);
  // The same within the bitmap pixels [x0, x1) x [y0, y1); from_device
  // maps bitmap pixels to image pixels.
  void PaintImageTile(const Path& area, const Image& image, const Matrix& from_device,
                      Beyond beyond, Sampling sampling, int x0, int y0, int x1, int y1);
  // The brush with its image reduced in size when it is drawn strongly
  // shrunk; reduced holds the new image.
  static TextureBrush ShrunkTexture(const TextureBrush& brush, std::unique_ptr<Image>& reduced);
  // A texture whose copies stand apart.
  void PaintSpacedTexture(const Path& area, const TextureBrush& brush);

  Bitmap& target_;
  cairo_t* cr_;
  ClipRegion clip_;
  bool antialias_ = true;
  size_t skipped_ = 0;
  size_t recoveries_ = 0;
};

}  // namespace quarvel::draw
