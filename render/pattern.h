// TKexPattern: a tiling pattern or a shading made ready for the drawing
// surface, which turns it into a brush.
//
// Axial and radial shadings are sampled here once (GetRGB), at the points
// that become gradient stops only, so that painting needs no function
// calls and a shading keeps no more colours than its gradient uses; mesh shadings are read into patches
// once. A function-based shading keeps its function, which the surface
// samples at the resolution the page needs (SampleFunction). A tiling
// pattern only describes its cell: the interpreter renders the cell's
// content into an image through the callback given to RenderTile, and the
// surface tiles that image. The tile images of a page's patterns share one
// budget (TKexTileBudget): a tile let go for the budget's sake is rendered
// again through the same callback when its pattern is used again.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/draw/brush.h"
#include "platform/draw/image.h"
#include "render/colour_manager.h"
#include "render/object_access.h"
#include "render/shading_colour.h"
#include "render/shading_function.h"

namespace quarvel::render {

// What the surface can paint from the pattern.
enum TKexPaintKind : int32_t {
  pkNothing = 0,          // not set up, or not paintable: paints nothing
  pkAxialGradient = 1,    // GetCoords, GetMatrix and the GetRGB samples
  pkTileImage = 3,        // a tile cell; RenderTile gives its image
  pkRadialGradient = 4,   // GetCoords (x0 y0 r0 x1 y1 r1), GetMatrix, GetRGB
  pkFunctionShading = 5,  // GetFunctionDomain, GetFunctionMatrix, SampleFunction
  pkMesh = 6,             // GetMesh, in shading space
};

// What the source was.
enum TPDFPatternType : int32_t { ptNone = 0, ptTiling = 1, ptShading = 2 };

// The part of a tiling pattern's space that one tile image covers: the
// cell box clipped to one step, from its lower-left corner.
struct TKexTileCell {
  double X = 0;
  double Y = 0;
  double Width = 0;
  double Height = 0;
  // Device pixels per pattern unit where the tile is first painted; 0
  // when not known.
  double DeviceScale = 0;
};

// A rendered tile: the cell's image (premultiplied blue, green, red and
// alpha) and the scale it was rendered at relative to the page's
// resolution (1.0 when the same).
struct TKexTileImage {
  std::shared_ptr<const draw::Image> Image;
  double Scale = 1.0;
};

class TKexPattern;

// The tile images that a page's patterns keep, within a number of bytes:
// when a new tile passes it, the tiles used longest ago are let go. A
// tile still in use by the surface lives on there until that use ends.
class TKexTileBudget {
 public:
  explicit TKexTileBudget(int64_t limit) : FLimit(limit) {}
  TKexTileBudget(const TKexTileBudget&) = delete;
  TKexTileBudget& operator=(const TKexTileBudget&) = delete;

  // pattern now keeps a tile of bytes; it is the newest.
  void Kept(const TKexPattern& pattern, int64_t bytes);
  // pattern's tile was used: it is the newest.
  void Used(const TKexPattern& pattern);
  // pattern keeps no tile any more.
  void Forget(const TKexPattern& pattern);
  // Lets go of the tiles used longest ago until a new tile of bytes fits
  // within the limit beside the rest, before that tile is made: the ones
  // it would push out then do not stay alive while it is rendered.
  void MakeRoom(int64_t bytes);
  int64_t Bytes() const { return FBytes; }

 private:
  void DropOldest();  // FOrder is not empty

  using TOrder = std::list<std::pair<const TKexPattern*, int64_t>>;
  TOrder FOrder;  // the oldest first
  std::unordered_map<const TKexPattern*, TOrder::iterator> FPlaces;  // each pattern's place in FOrder
  int64_t FBytes = 0;
  int64_t FLimit;
};

// Supplied by the interpreter: runs the pattern's content (GetContent, with
// the resources of GetSource) over cell and returns the image, or nothing
// when it could not be rendered.
using TKexTileRenderEvent = std::function<std::optional<TKexTileImage>(const TKexPattern& pattern, const TKexTileCell& cell)>;

class TKexPattern {
 public:
  // manager is borrowed and outlives the pattern.
  explicit TKexPattern(TPDFColorManager* manager, TPDFObjectAccess access = {})
      : FColorManager(manager), FAccess(std::move(access)) {}
  ~TKexPattern();
  TKexPattern(const TKexPattern&) = delete;
  TKexPattern& operator=(const TKexPattern&) = delete;

  // dict: a pattern dictionary (PatternType 1 or 2) or a shading dictionary
  // used directly; stream: the stream dict belongs to, when it is one; ref:
  // the reference it was reached through, when any. Whatever cannot be set
  // up leaves GetPatternType() at pkNothing.
  void Populate(pdf::TPDFDictionary* dict, pdf::TPDFStream* stream, pdf::TPDFIndRef* ref);
  // The same for a dictionary or a stream (a reference is resolved).
  void Populate(pdf::TPDFObject* source);

  // The cell a tile image covers: the box, at most one step wide and high.
  TKexTileCell GetTileCell() const;
  // Keeps render for rendering the tile when the pattern is a usable
  // tiling pattern with a stream: the tile is rendered when it is first
  // asked for (GetTile), so that a pattern that is set but never paints
  // where it shows costs no tile. budget (borrowed, outliving the
  // pattern) accounts for the tile when given.
  void SetTileRenderer(TKexTileRenderEvent render, TKexTileBudget* budget = nullptr);
  // SetTileRenderer, and the tile rendered at once; false when nothing
  // was kept.
  bool RenderTile(const TKexTileRenderEvent& render, TKexTileBudget* budget = nullptr);
  // The tile image, rendered when first asked for and again when the
  // budget let it go; nullptr when there is none. A tile that cannot be
  // rendered is not tried again; what render throws (a cell that paints
  // with its own pattern) passes to the caller.
  // deviceScale: device pixels per pattern unit where the tile is painted,
  // given to the first rendering (and kept for the ones after it, which
  // then give the same image); 0 when not known.
  std::shared_ptr<const draw::Image> GetTile(double deviceScale = 0) const;
  // Lets the tile go (the budget calls this); GetTile renders it again.
  void DropTile() const { FTile.reset(); }

  TKexPaintKind GetPatternType() const { return FPatternType; }
  TPDFPatternType GetPDFPatternType() const { return FPDFPatternType; }
  pdf::TPDFDictionary* GetSource() const { return FSource; }
  pdf::TPDFIndRef* GetReference() const { return FReference; }
  // The pattern stream (the source a cell is rendered from), when it is one.
  pdf::TPDFStream* GetStream() const { return FStream; }
  // The decoded pattern stream: the content of a tiling cell.
  const pdf::TBytes& GetContent() const { return FDecodeStream; }

  // Out-of-range indices give 0 (GetStep: 1.0).
  double GetBBox(int index) const;    // x1, y1, x2, y2 with x1 <= x2, y1 <= y2
  double GetStep(int index) const;    // 0 x, 1 y
  double GetMatrix(int index) const;  // a b c d e f
  double GetCoords(int index) const;  // x0 y0 x1 y1 (axial), x0 y0 r0 x1 y1 r1 (radial)
  double GetDomain(int index) const;  // t0 t1
  bool GetExtend(int index) const;
  int32_t GetShadingType() const { return FShadingType; }
  // The shading's Background, for shading patterns only (sh ignores it).
  const std::optional<TPDFRGBColor>& GetBackground() const { return FBackground; }
  // The shading's BBox in shading space (x1 y1 x2 y2, ordered), when given.
  const std::optional<std::array<double, 4>>& GetShadingBBox() const { return FShadingBBox; }
  // Function-based shadings: the domain rectangle x0 x1 y0 y1, the matrix
  // from it to shading space, and the colour at a point of the domain.
  double GetFunctionDomain(int index) const;
  const std::array<double, 6>& GetFunctionMatrix() const { return FFunctionMatrix; }
  TPDFRGBColor SampleFunction(double x, double y) const;
  // Mesh shadings: the patches in shading space, coloured directly or
  // through a lookup table of the function's colours.
  const std::shared_ptr<const draw::MeshData>& GetMesh() const { return FMesh; }
  // Why a mesh was cut short, when it was.
  const std::string& GetProblem() const { return FProblem; }
  int32_t GetPaintType() const { return FPaintType; }
  int32_t GetTilingType() const { return FTilingType; }
  // Axial and radial shadings: the samples that are the gradient's stops,
  // in order, at most limits::kMaxGradientStops of them, and where each
  // lies on [0, 1] of the shading's domain.
  int GetRGBCount() const { return static_cast<int>(FRGBList.size()); }
  double GetRGB(int sample, int component) const;  // components 0 red, 1 green, 2 blue
  double GetRGBOffset(int sample) const;

  double GetTileScale() const { return FTileScale; }

  // 0 for the drawing surface of this system.
  int32_t FModel = 0;

 private:
  void SetUpTiling(pdf::TPDFDictionary* dict);
  // Any shading type; shading is the shading's dictionary, stream its
  // stream (mesh shadings only).
  void SetUpShading(pdf::TPDFDictionary* shading, pdf::TPDFStream* stream, bool asPattern);
  void SetUpGradient(pdf::TPDFDictionary* shading, int coordCount);
  void SetUpFunctionBased(pdf::TPDFDictionary* shading);
  void SetUpMesh(pdf::TPDFDictionary* shading, pdf::TPDFStream* stream);

  TPDFColorManager* FColorManager;
  TPDFObjectAccess FAccess;

  pdf::TPDFDictionary* FSource = nullptr;
  pdf::TPDFIndRef* FReference = nullptr;
  pdf::TPDFStream* FStream = nullptr;
  pdf::TBytes FDecodeStream;
  TKexPaintKind FPatternType = pkNothing;
  TPDFPatternType FPDFPatternType = ptNone;
  std::array<double, 6> FPatternMatrix{1, 0, 0, 1, 0, 0};

  int32_t FTilingType = 0;
  int32_t FPaintType = 0;
  std::array<double, 4> FBBox{};
  double FXStep = 0;
  double FYStep = 0;
  mutable std::shared_ptr<const draw::Image> FTile;
  mutable double FTileScale = 1.0;
  mutable TKexTileRenderEvent FRenderTile;
  mutable std::optional<double> FTileDeviceScale;  // that of the first rendering
  TKexTileBudget* FTileBudget = nullptr;

  std::array<double, 6> FCoords{};
  std::array<double, 2> FDomain{0, 1};
  std::array<bool, 2> FExtend{};
  std::vector<TPDFRGBColor> FRGBList;
  std::vector<double> FRGBOffsets;

  int32_t FShadingType = 0;
  std::optional<TPDFRGBColor> FBackground;
  std::optional<std::array<double, 4>> FShadingBBox;
  // Function-based shadings keep their colour space and function.
  std::unique_ptr<TPDFShadingColour> FColour;
  mutable TPDFShadingFunction FFunction;
  mutable std::vector<double> FSampleOutputs;  // SampleFunction's, kept between calls
  std::array<double, 4> FFunctionDomain{0, 1, 0, 1};
  std::array<double, 6> FFunctionMatrix{1, 0, 0, 1, 0, 0};
  std::shared_ptr<const draw::MeshData> FMesh;
  std::string FProblem;
};

}  // namespace quarvel::render
