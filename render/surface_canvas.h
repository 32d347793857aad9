// TPDFGenericCanvas: the drawing device. The content interpreter, the
// glyph sources and the image decoder draw through it and nothing else;
// TPDFPicasso implements it on a page bitmap.
//
// Coordinates are device pixels: callers transform them first. The device
// keeps the current user-to-device matrix only to size pens and to place
// what is drawn in user units. Paint state set here (colours, alphas,
// patterns, pen) applies to every later painting call, paths, glyphs and
// masks alike.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/draw/bitmap.h"
#include "platform/draw/geometry.h"
#include "platform/draw/image.h"
#include "platform/draw/mask.h"
#include "render/colour_types.h"
#include "render/surface_params.h"
#include "render/surface_settings.h"
#include "render/surface_shape.h"
#include "pdf/fonts/glyph_source.h"

namespace quarvel::render {

// One glyph of a glyph run: its outline (glyph space x 1000) and the
// matrix that maps the outline to device pixels.
struct TPDFGlyphPlacement {
  const pdf::fonts::TGlyphOutline* Outline = nullptr;
  draw::Matrix GlyphToDevice;
};

class TPDFGenericCanvas {
 public:
  virtual ~TPDFGenericCanvas() = default;
  TPDFGenericCanvas(const TPDFGenericCanvas&) = delete;
  TPDFGenericCanvas& operator=(const TPDFGenericCanvas&) = delete;

  // Which drawing model the device works in (what it can do).
  virtual TPDFPicassoModel Model() const = 0;

  // Path building. A path is begun by BeginPath or by the first point.
  virtual void BeginPath() = 0;
  virtual void MoveTo(double newX, double newY) = 0;
  virtual void AddLineToPath(double endX, double endY) = 0;
  virtual void AddBezierToPath(double ctAX, double ctAY, double ctBX, double ctBY, double endX, double endY) = 0;
  virtual void AddQBezierToPath(double qX, double qY, double endX, double endY) = 0;
  virtual void ClosePath() = 0;
  // The current point.
  virtual double CurrentX() const = 0;
  virtual double CurrentY() const = 0;

  // Painting the open path; each ends the path. NullPath ends it without
  // painting.
  virtual void StrokePath() = 0;
  virtual void FillPath() = 0;
  virtual void StrokeAndFillPath() = 0;
  virtual void NullPath() = 0;

  // Paint state.
  virtual void SetFillColor(TColorRef color) = 0;
  virtual void SetFillAlpha(double alpha) = 0;
  virtual void SetFillPattern(std::optional<TPDFPatternPaint> pattern) = 0;
  virtual void SetFillMode(TPDFFillMode mode) = 0;
  virtual void SetStrokeColor(TColorRef color) = 0;
  virtual void SetStrokeAlpha(double alpha) = 0;
  virtual void SetStrokePattern(std::optional<TPDFPatternPaint> pattern) = 0;
  // User-space units.
  virtual void SetLineWidth(double width) = 0;
  virtual void SetLineCapStyle(int32_t cap) = 0;    // 0 butt, 1 round, 2 square
  virtual void SetLineJoinStyle(int32_t join) = 0;  // 0 miter, 1 round, 2 bevel
  virtual void SetMiterLimit(double limit) = 0;
  // Lengths and phase in user-space units; empty for a solid line.
  virtual void SetLineDash(std::span<const float> dash, double phase) = 0;
  // The blend mode of later painting.
  virtual void SetBlendMode(TPDFBlendMode mode) = 0;
  // The soft mask of later painting (its Coverage): each painting
  // operation is composited through it. Nothing: none. Borrowed until
  // replaced.
  virtual void SetSoftMask(std::optional<TPDFSoftMask> mask) = 0;
  // The device area the clip leaves visible; nothing when the device keeps
  // no clip.
  virtual std::optional<draw::Rect> ClipBounds() const = 0;
  // The current user-to-device matrix.
  virtual void SetCurrentXForm(const draw::Matrix& xform) = 0;
  virtual draw::Matrix GetCurrentXForm() const = 0;

  // Clipping. SetClippingPath makes the open path a pending clip with the
  // rule; it takes effect at the next paint or NullPath.
  virtual void SetClippingPath(TPDFFillMode mode) = 0;
  // A handle of the current clip, to give back to SetClippingRegion; 0
  // when the device does not clip.
  virtual int32_t GetCurrentClipRegion() = 0;
  virtual void SetClippingRegion(int32_t region) = 0;
  // Intersects the clip with a device quadrilateral at once.
  virtual void ClipToRectangle(draw::Point p0, draw::Point p1, draw::Point p2, draw::Point p3) = 0;
  // Fills the visible clip area with the fill paint (the shading
  // operator).
  virtual void FillClippingPath() = 0;
  // Clip paths left out so far because a clip region was full
  // (limits::kMaxClipPaths).
  virtual uint64_t RefusedClips() const { return 0; }

  // Text objects. Between BeginText and EndText glyphs drawn with a
  // render mode of 4 to 7 add their outlines to a text clip, which EndText
  // intersects with the clip (a text object without such glyphs leaves
  // the clip alone).
  virtual void BeginText() = 0;
  virtual void EndText() = 0;
  // A glyph outline (path commands of the shape; its paint commands are
  // ignored) mapped to the device by glyphToDevice, painted by text render
  // mode: 0 fill, 1 stroke, 2 fill then stroke, 3 nothing, and 4 to 7 the
  // same plus the text clip. Outlines fill by the nonzero rule; other
  // modes draw nothing. The open path is left as it is.
  virtual void DrawGlyph(const TPDFGenericShape& outline, const draw::Matrix& glyphToDevice,
                         int32_t renderMode) = 0;
  // The glyphs of one showing operator, painted together as one outline by
  // the render mode as DrawGlyph paints one.
  virtual void DrawGlyphs(std::span<const TPDFGlyphPlacement> glyphs, int32_t renderMode) = 0;

  // Images. Image pixel (u, v), u across and v down from the upper-left
  // corner, lies at imageToDevice.Map({u, v}). The image is painted at the
  // fill alpha through its masking.
  virtual void DrawImage(const draw::Image& image, const draw::Matrix& imageToDevice,
                         const TPDFImageMasking& masking) = 0;
  // The fill colour or pattern painted through a coverage mask (a stencil
  // image) placed like an image.
  virtual void FillMask(const draw::Mask& mask, const draw::Matrix& maskToDevice, bool sharp = false) = 0;
  // The bitmap stretched into the rectangle.
  virtual void DrawBitmap(const draw::Bitmap& bitmap, double x, double y, double width, double height) = 0;

  // Transparency groups: what is drawn from BeginGroup to the matching
  // EndGroup is composited as one, by the parameters, onto what lay below
  // and within the clip current at EndGroup. Calls nest and must pair up.
  virtual void BeginGroup(const TPDFGroupParams& params) = 0;
  virtual void EndGroup() = 0;

  // Replays the shape, paint commands included, with every point mapped by
  // mat.
  void DrawShape(const TPDFGenericShape& shape, const draw::Matrix& mat);

 protected:
  TPDFGenericCanvas() = default;
};

}  // namespace quarvel::render
