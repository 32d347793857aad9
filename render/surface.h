// TPDFPicasso: the drawing surface of a page. The interpreter hands it
// paths in device pixels and the paint state; the surface fills, strokes
// and clips them on the page bitmap.
//
// Two models: the anti-aliasing model (pmGDIPlus), with alpha, dashes,
// caps and joins, pattern brushes and clipping; and the reduced model
// (pmGDI), used when the graphics library of the settings cannot be had:
// aliased, every coordinate rounded to an integer, solid colours only, no
// clipping. The current user-to-device matrix is kept only to size pens.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "platform/draw/draw.h"
#include "render/colour_types.h"
#include "render/pattern.h"
#include "render/surface_canvas.h"
#include "render/surface_settings.h"

namespace quarvel::render {

// A pattern as a brush source: the pattern and the matrix from its
// pattern space to device pixels.
struct TPDFPatternPaint {
  const TKexPattern* Pattern = nullptr;
  draw::Matrix PatternToDevice;
};

// Tile images as BMP data: 32 bits a pixel, premultiplied B, G, R and
// alpha, rows bottom-up.
pdf::TBytes EncodeTileBmp(const draw::Image& image);
// That format, or a 24-bit BMP (opaque), as an image; nullptr for anything
// else or for data shorter than its header says.
std::unique_ptr<draw::Image> DecodeTileBmp(const pdf::TBytes& data);

class TPDFPicasso final : public TPDFGenericCanvas {
 public:
  // Draws on bitmap, which must outlive the surface. The model stays
  // pmUnknown (drawing nothing) until one of the Use calls.
  explicit TPDFPicasso(draw::Bitmap& bitmap);
  ~TPDFPicasso() override;

  void UseGDIModel();
  // The anti-aliasing model when GraphicsLibraryAvailable(FileName), else
  // the reduced model.
  void UseGDIPlusModel(const TGDIPlusSettings& settings);
  TPDFPicassoModel Model() const { return FModel; }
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
  // The current point (device pixels).
  double CurrentX() const { return FX; }
  double CurrentY() const { return FY; }

  // Painting the open path; each ends the path.
  void StrokePath() override;
  void FillPath() override;
  void StrokeAndFillPath() override;
  void DrawBitmap(const draw::Bitmap& bitmap, double x, double y, double width, double height) override;
  void SetCurrentXForm(const draw::Matrix& xform) override { FCurrentXForm = xform; }
  draw::Matrix GetCurrentXForm() const override { return FCurrentXForm; }

  // Paint state.
  void SetFillColor(TColorRef color) { FFillColor = color; }
  void SetFillAlpha(double alpha) { FFillAlpha = alpha; }
  void SetFillPattern(std::optional<TPDFPatternPaint> pattern) { FFillPattern = pattern; }
  void SetFillMode(TPDFFillMode mode);
  void SetStrokeColor(TColorRef color) { FStrokeColor = color; }
  void SetStrokeAlpha(double alpha) { FStrokeAlpha = alpha; }
  void SetStrokePattern(std::optional<TPDFPatternPaint> pattern) { FStrokePattern = pattern; }
  // User-space units; with EnhanceThinLines > 0 a width up to 1 becomes it.
  void SetLineWidth(double width);
  void SetLineCapStyle(int32_t cap) { FLineCapStyle = cap; }    // 0 butt, 1 round, 2 square
  void SetLineJoinStyle(int32_t join) { FLineJoinStyle = join; }  // 0 miter, 1 round, 2 bevel
  void SetMiterLimit(double limit) { FMiterLimit = limit; }
  // Lengths and phase in user-space units; empty for a solid line.
  void SetLineDash(std::span<const float> dash, double phase);
  // Recorded only: blending does not change the drawing.
  void SetBlendMode(TPDFBlendMode mode) { FBlendMode = mode; }
  TPDFBlendMode BlendMode() const { return FBlendMode; }

  // Clipping: the open path becomes a pending clip with the rule; it
  // takes effect at the next paint or NullPath.
  void SetClippingPath(TPDFFillMode mode);
  // Ends the path without painting; a pending clip takes effect when
  // ProcessNullPath is set.
  void NullPath();
  // A handle of the current clip (0 in the reduced model); handles stay
  // valid for the surface's life.
  int32_t GetCurrentClipRegion();
  // Makes a handle's clip current; 0 and unknown handles do nothing.
  void SetClippingRegion(int32_t region);
  // Fills the visible clip area with the fill brush (the shading
  // operator). Nothing in the reduced model.
  void FillClippingPath();
  // Intersects the clip with a device rectangle at once (no pending
  // state, whatever ProcessNullPath says). Nothing in the reduced model.
  void ClipToRectangle(draw::Point p0, draw::Point p1, draw::Point p2, draw::Point p3);

  // No effect on the drawing in these models.
  void SaveState() {}
  void RestoreState() {}
  void BeginGroup() {}
  void EndGroup() {}

  // An image onto the parallelogram whose upper-left, upper-right and
  // lower-left corners are given (device pixels); with a key the colours
  // it matches are left out. Nothing in the reduced model.
  void DrawAnyImagePoints(const draw::Image& image, draw::Point upperLeft, draw::Point upperRight,
                          draw::Point lowerLeft, const draw::ColorKey* key = nullptr);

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
  void FillWith(const draw::Path& path, const draw::Brush& brush, const TPDFPatternPaint* gradient);
  // The pattern's tile; an uncoloured pattern's tile in the tint colour.
  const draw::Image* TileImage(const TKexPattern& pattern, TColorRef tint);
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
  double FPageHeight = 0;
  draw::Matrix FCurrentXForm;

  bool FIsClippingPath = false;
  TPDFFillMode FClipMode = pfWinding;
  bool FNeedClipRegion = true;
  int32_t FLastClipRegion = 0;
  std::vector<draw::ClipRegion> FClipRegions;  // handle n is entry n - 1

  // Tile images decoded from the patterns' BMP data, by pattern and tint
  // (uncoloured patterns only; coloured ones use tint 0).
  struct TTile {
    const void* Data = nullptr;
    std::unique_ptr<draw::Image> Image;
    int64_t Bytes = 0;
  };
  std::map<std::pair<const TKexPattern*, TColorRef>, TTile> FTiles;
  int64_t FTileBytes = 0;  // of all images in FTiles
};

}  // namespace quarvel::render
