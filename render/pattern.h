// TKexPattern: a tiling pattern or an axial shading made ready for the
// drawing surface, which turns it into a brush.
//
// An axial shading is sampled here once (GetRGB), so that painting needs no
// function calls. A tiling pattern only describes its cell: the
// interpreter renders the cell's content into an image through the
// callback given to RenderTile, and the surface tiles that image.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "render/colour_manager.h"
#include "render/object_access.h"

namespace quarvel::render {

// What the surface can paint from the pattern.
enum TKexPaintKind : int32_t {
  pkNothing = 0,        // not set up, or not paintable: paints nothing
  pkAxialGradient = 1,  // GetCoords, GetMatrix and the GetRGB samples
  pkTileImage = 3,      // a tile cell; RenderTile gives its image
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
};

// A rendered tile: BMP data of the cell and the scale it was rendered at
// relative to the page's resolution (1.0 when the same).
struct TKexTileImage {
  pdf::TBytes Data;
  double Scale = 1.0;
};

class TKexPattern;

// Supplied by the interpreter: runs the pattern's content (GetContent, with
// the resources of GetSource) over cell and returns the image, or nothing
// when it could not be rendered.
using TKexTileRenderEvent = std::function<std::optional<TKexTileImage>(const TKexPattern& pattern, const TKexTileCell& cell)>;

class TKexPattern {
 public:
  // manager is borrowed and outlives the pattern.
  explicit TKexPattern(TPDFColorManager* manager, TPDFObjectAccess access = {})
      : FColorManager(manager), FAccess(std::move(access)) {}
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
  // Renders the tile through render when the pattern is a usable tiling
  // pattern with a stream; keeps the image and its scale. False when
  // nothing was kept.
  bool RenderTile(const TKexTileRenderEvent& render);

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
  double GetCoords(int index) const;  // x0 y0 x1 y1 of an axial shading
  double GetDomain(int index) const;  // t0 t1
  bool GetExtend(int index) const;
  int32_t GetPaintType() const { return FPaintType; }
  int32_t GetTilingType() const { return FTilingType; }
  int GetRGBCount() const { return static_cast<int>(FRGBList.size()); }
  double GetRGB(int sample, int component) const;  // components 0 red, 1 green, 2 blue

  const pdf::TBytes& GetTileImageData() const { return FTileImageData; }
  double GetTileScale() const { return FTileScale; }

  // 0 for the drawing surface of this system.
  int32_t FModel = 0;

 private:
  void SetUpTiling(pdf::TPDFDictionary* dict);
  void SetUpAxial(pdf::TPDFDictionary* shading);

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
  pdf::TBytes FTileImageData;
  double FTileScale = 1.0;

  std::array<double, 6> FCoords{};
  std::array<double, 2> FDomain{0, 1};
  std::array<bool, 2> FExtend{};
  std::vector<TPDFRGBColor> FRGBList;
};

}  // namespace quarvel::render
