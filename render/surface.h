// TPDFPicasso: the drawing device of a page bitmap. The interpreter hands
// it paths in device pixels and the paint state; the surface fills,
// strokes and clips them on the page bitmap, and draws glyphs, images,
// masks and transparency groups.
//
// Two models: the anti-aliasing model (pmGDIPlus), with alpha, dashes,
// caps and joins, pattern brushes, clipping, images and groups; and the
// reduced model (pmGDI), used when the graphics library of the settings
// cannot be had: aliased, every coordinate rounded to an integer, solid
// colours only, no clipping, no images but DrawBitmap, groups drawn
// straight onto the page. The current user-to-device matrix is kept only
// to size pens.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <span>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "platform/draw/draw.h"
#include "render/colour_types.h"
#include "render/glyph_mask_cache.h"
#include "render/pattern.h"
#include "render/surface_canvas.h"
#include "render/surface_settings.h"

namespace quarvel::render {

class TPDFPicasso final : public TPDFGenericCanvas {
 public:
  // Draws on bitmap, which must outlive the surface. The model stays
  // pmUnknown (drawing nothing) until one of the Use calls.
  explicit TPDFPicasso(draw::Bitmap& bitmap);
  // Groups still open are put down first.
  ~TPDFPicasso() override;

  void UseGDIModel();
  // The anti-aliasing model when GraphicsLibraryAvailable(FileName), else
  // the reduced model.
  void UseGDIPlusModel(const TGDIPlusSettings& settings);
  TPDFPicassoModel Model() const override { return FModel; }
  const TGDIPlusSettings& Settings() const { return FSettings; }

  // Height of the drawn page area in points.
  void SetPageHeight(double height) { FPageHeight = height; }
  double PageHeight() const { return FPageHeight; }

  // Path building (device pixels).
  void BeginPath() override;
  void MoveTo(double newX, double newY) override;
  void AddLineToPath(double endX, double endY) override;
  void AddBezierToPath(double ctAX, double ctAY, double ctBX, double ctBY, double endX, double endY) override;
  void AddQBezierToPath(double qX, double qY, double endX, double endY) override;
  void ClosePath() override;
  bool HasPath() const { return FValidPath; }
  double CurrentX() const override { return FX; }
  double CurrentY() const override { return FY; }

  // Painting the open path; each ends the path.
  void StrokePath() override;
  void FillPath() override;
  void StrokeAndFillPath() override;
  // Ends the path without painting; a pending clip takes effect when
  // ProcessNullPath is set.
  void NullPath() override;

  // Paint state.
  void SetFillColor(TColorRef color) override { FFillColor = color; }
  void SetFillAlpha(double alpha) override { FFillAlpha = alpha; }
  void SetFillPattern(std::optional<TPDFPatternPaint> pattern) override { FFillPattern = pattern; }
  void SetFillMode(TPDFFillMode mode) override;
  void SetStrokeColor(TColorRef color) override { FStrokeColor = color; }
  void SetStrokeAlpha(double alpha) override { FStrokeAlpha = alpha; }
  void SetStrokePattern(std::optional<TPDFPatternPaint> pattern) override { FStrokePattern = pattern; }
  // With EnhanceThinLines > 0 a width up to 1 becomes it.
  void SetLineWidth(double width) override;
  void SetLineCapStyle(int32_t cap) override { FLineCapStyle = cap; }
  void SetLineJoinStyle(int32_t join) override { FLineJoinStyle = join; }
  void SetMiterLimit(double limit) override { FMiterLimit = limit; }
  void SetLineDash(std::span<const float> dash, double phase) override;
  // Painting blends with what lies below by the mode (the anti-aliasing
  // model only).
  void SetBlendMode(TPDFBlendMode mode) override;
  TPDFBlendMode BlendMode() const { return FBlendMode; }
  // Each later painting operation goes onto a layer of its own, which the
  // mask's coverage puts down (the anti-aliasing model only).
  void SetSoftMask(std::optional<TPDFSoftMask> mask) override;
  std::optional<draw::Rect> ClipBounds() const override;
  void SetCurrentXForm(const draw::Matrix& xform) override { FCurrentXForm = xform; }
  draw::Matrix GetCurrentXForm() const override { return FCurrentXForm; }

  // Clipping: nothing of it in the reduced model, where handles are 0.
  // Handles stay valid for the surface's life; 0 and unknown handles set
  // nothing.
  void SetClippingPath(TPDFFillMode mode) override;
  int32_t GetCurrentClipRegion() override;
  void SetClippingRegion(int32_t region) override;
  // No pending state, whatever ProcessNullPath says.
  void ClipToRectangle(draw::Point p0, draw::Point p1, draw::Point p2, draw::Point p3) override;
  void FillClippingPath() override;
  uint64_t RefusedClips() const override { return FRefusedClips; }

  // Text. The reduced model paints glyphs but keeps no text clip.
  void BeginText() override;
  void EndText() override;
  void DrawGlyph(const TPDFGenericShape& outline, const draw::Matrix& glyphToDevice, int32_t renderMode) override;
  void DrawGlyphs(std::span<const TPDFGlyphPlacement> glyphs, int32_t renderMode) override;

  // Images and masks: nothing in the reduced model but DrawBitmap.
  void DrawImage(const draw::Image& image, const draw::Matrix& imageToDevice,
                 const TPDFImageMasking& masking) override;
  void FillMask(const draw::Mask& mask, const draw::Matrix& maskToDevice, bool sharp = false) override;
  void DrawBitmap(const draw::Bitmap& bitmap, double x, double y, double width, double height) override;
  // An image onto the parallelogram whose upper-left, upper-right and
  // lower-left corners are given (device pixels), opaque pixels as they
  // are (no fill alpha); with a key the colours it matches are left out.
  void DrawAnyImagePoints(const draw::Image& image, draw::Point upperLeft, draw::Point upperRight,
                          draw::Point lowerLeft, const draw::ColorKey* key = nullptr, bool sharp = false);

  // Groups: blend modes map onto the rasteriser's operators. In the
  // reduced model groups draw straight onto the page.
  void BeginGroup(const TPDFGroupParams& params) override;
  void EndGroup() override;

  // No effect on the drawing in these models.
  void SaveState() {}
  void RestoreState() {}

  // The path's bounds grown by the line width on every side; nothing
  // without a path.
  std::optional<draw::Rect> GetPathBounds() const;

  // Drawing calls the graphics layer refused for invalid input.
  size_t SkippedCalls() const;
  // The bitmap drawn on.
  const draw::Bitmap& Canvas() const { return FCanvas; }

 private:
  // The open path made ready for painting; nullptr when there is none.
  draw::Path* FinishPath();
  void EndPath();
  void ApplyPendingClip();
  draw::Point Device(double x, double y) const;
  std::optional<draw::Brush> MakeBrush(const std::optional<TPDFPatternPaint>& pattern, TColorRef color,
                                       double alpha);
  std::optional<draw::Pen> MakePen();
  void FillWith(const draw::Path& path, const draw::Brush& brush, const TPDFPatternPaint* paint);
  // Strokes with the pen; a shading as stroke pattern paints the stroke
  // (tiling patterns stroke in the stroke colour).
  void StrokeWith(const draw::Path& path, const draw::Pen& pen);
  // The brush of a shading (axial, radial, function-based or mesh).
  std::optional<draw::Brush> ShadingBrush(const TPDFPatternPaint& paint, uint8_t alpha);
  // A function-based shading sampled at the resolution the page needs;
  // the last one is kept for the fills that follow.
  const draw::Image* FunctionTexture(const TKexPattern& pattern, const draw::Matrix& toDevice);
  // Before painting a shading with a BBox: clips to it, keeping the clip
  // before in saved (when not kept already). False when the box cannot be
  // placed: then nothing is to be painted.
  bool EnterShadingBox(const TPDFPatternPaint& paint, std::optional<draw::ClipRegion>& saved);
  // Before painting with an axial gradient whose ends are not both
  // extended: clips to the band between its ends, keeping the clip before
  // in saved for the caller to set back. False when that band cannot be
  // worked out: then nothing is to be painted.
  bool EnterGradientBand(const TPDFPatternPaint* gradient, std::optional<draw::ClipRegion>& saved);
  // The outline mapped to device pixels as a path is.
  draw::Path GlyphPath(const TPDFGenericShape& outline, const draw::Matrix& glyphToDevice) const;
  void AppendGlyph(draw::Path& path, const pdf::fonts::TGlyphOutline& outline, const draw::Matrix& glyphToDevice) const;
  // Fills a glyph run through glyph masks rasterised once each; false
  // when the run cannot go that way (the caller then fills outlines).
  bool FillGlyphMasks(std::span<const TPDFGlyphPlacement> glyphs);

 public:
  // Glyph masks go to (and come from) this cache, which outlives the page.
  void UseGlyphMaskCache(TPDFGlyphMaskCache& cache) { FGlyphMasks = &cache; }
  // Shading work is counted in this counter, shared by the surfaces of
  // one page (its pattern cells and soft masks included).
  void UseShadingBudget(int64_t& counter) { FShadingWork = &counter; }

 private:
  void PaintGlyphPath(const draw::Path& path, int32_t renderMode);
  // With a soft mask set: opens the layer one painting operation goes
  // onto, its clip narrowed to bounds (device pixels) when known; true
  // when LeaveMaskedPaint is to follow.
  bool EnterMaskedPaint(const std::optional<draw::Rect>& bounds);
  void LeaveMaskedPaint();
  // Runs paint between EnterMaskedPaint and LeaveMaskedPaint.
  template <class F>
  void Masked(const std::optional<draw::Rect>& bounds, F&& paint) {
    const bool masked = EnterMaskedPaint(bounds);
    paint();
    if (masked) LeaveMaskedPaint();
  }
  // The pattern's tile; an uncoloured pattern's tile in the tint colour.
  // The surface holds the image until two more tiles have been asked for
  // (a fill and a stroke brush may be in hand at once).
  // deviceScale: device pixels per pattern unit where the tile is painted.
  std::shared_ptr<const draw::Image> TileImage(const TKexPattern& pattern, TColorRef tint, double deviceScale);
  void SetVectorQuality();
  void SetImageQuality();

  draw::Bitmap& FCanvas;
  std::unique_ptr<draw::Graphics> FGraphics;
  TPDFPicassoModel FModel = pmUnknown;
  TGDIPlusSettings FSettings;
  double FPixelShift = 0;
  draw::Sampling FSampling = draw::Sampling::kNearest;

  double FX = 0;
  double FY = 0;
  bool FValidPath = false;
  draw::Path FPath;
  uint64_t FRefusedClips = 0;

  TColorRef FFillColor = kColorBlack;
  double FFillAlpha = 1.0;
  std::optional<TPDFPatternPaint> FFillPattern;
  TPDFFillMode FFillMode = pfWinding;
  TColorRef FStrokeColor = kColorBlack;
  double FStrokeAlpha = 1.0;
  std::optional<TPDFPatternPaint> FStrokePattern;
  double FLineWidth = 1.0;
  int32_t FLineCapStyle = 0;
  int32_t FLineJoinStyle = 0;
  double FMiterLimit = 10.0;
  std::vector<float> FLineDashArray;
  double FLineDashPhase = 0;
  TPDFBlendMode FBlendMode = bmNormal;
  std::optional<TPDFSoftMask> FSoftMask;
  std::vector<draw::ClipRegion> FMaskedClips;  // clips to restore, innermost last
  double FPageHeight = 0;
  draw::Matrix FCurrentXForm;

  bool FIsClippingPath = false;
  TPDFFillMode FClipMode = pfWinding;
  bool FNeedClipRegion = true;
  int32_t FLastClipRegion = 0;
  std::vector<draw::ClipRegion> FClipRegions;  // handle n is entry n - 1

  // The text object: glyph outlines collected for the text clip.
  bool FInText = false;
  bool FTextClipUsed = false;
  draw::Path FTextClip;
  // Glyph masks: the renderer's cache when it lends one, else the page's.
  TPDFGlyphMaskCache FOwnGlyphMasks;
  TPDFGlyphMaskCache* FGlyphMasks = &FOwnGlyphMasks;

  // The last function-based shading sampled, by pattern and placement.
  struct TFunctionTexture {
    const TKexPattern* Pattern = nullptr;
    draw::Matrix ToDevice;
    std::unique_ptr<draw::Image> Image;
  };
  TFunctionTexture FFunctionTexture;
  // Function samples and mesh patches painted so far (see
  // limits::kMaxShadingWork): the renderer's page count when it lends one,
  // else the surface's own.
  int64_t FOwnShadingWork = 0;
  int64_t* FShadingWork = &FOwnShadingWork;
  // Counts work against the page's budget; false when it is spent.
  bool SpendShadingWork(int64_t amount);

  // One entry per open group: its soft mask's coverage, or nullptr.
  std::vector<std::unique_ptr<draw::Mask>> FGroupMasks;

  // Tinted copies of uncoloured patterns' tiles, by pattern and tint, with
  // the tile each was made from.
  struct TTile {
    std::weak_ptr<const draw::Image> Source;
    std::shared_ptr<const draw::Image> Image;
    int64_t Bytes = 0;
  };
  std::map<std::pair<const TKexPattern*, TColorRef>, TTile> FTiles;
  int64_t FTileBytes = 0;  // of all images in FTiles
};

}  // namespace quarvel::render
