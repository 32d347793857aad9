// TPDFGraphicsState: the graphics state of a content run, copied by value
// onto the state stack at q and taken back at Q.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/draw/geometry.h"
#include "render/colour_space_handle.h"
#include "render/colour_types.h"
#include "render/font_resource.h"
#include "render/soft_mask.h"
#include "render/surface_settings.h"

namespace quarvel::render {

class TKexPattern;

struct TPDFGraphicsState {
  double XPos = 0;
  double YPos = 0;
  TColorRef FillColor = kColorBlack;
  TPDFCMYKColor FillColorCMYK;  // the last CMYK fill
  // Patterns are borrowed from the renderer's cache; each with the
  // matrix its pattern space is based on (the content's initial matrix
  // when the pattern was set).
  TKexPattern* FillPattern = nullptr;
  TKexPattern* StrokePattern = nullptr;
  draw::Matrix FillPatternBase;
  draw::Matrix StrokePatternBase;
  TColorRef StrokeColor = kColorBlack;
  // The colour spaces, resolved by the renderer core (which owns what the
  // handles point at).
  TPDFColorSpaceHandle FillColorSpace;
  TPDFColorSpaceHandle StrokeColorSpace;
  double LineWidth = 1.0;
  int32_t LineCap = 0;
  int32_t LineJoin = 0;
  double MiterLimit = 10.0;
  draw::Matrix CTM;
  draw::Matrix TM;
  draw::Matrix TLM;
  double TextScaling = 100;
  double TextSize = 12;
  TPDFFontHandle TextFont = nullptr;  // resolved by the renderer core
  double TextLeading = 0;
  double CharSpacing = 0;
  double WordSpacing = 0;
  double TextRise = 0;
  int32_t TextRenderingMode = 0;
  double StrokeAlpha = 1.0;
  double FillAlpha = 1.0;
  TPDFBlendMode BlendMode = bmNormal;
  int32_t ClipRegion = 0;  // handle from the surface, 0 for none
  double DashPhase = 0;
  std::vector<double> DashArray;
  bool Knockout = false;
  // The soft mask of painting, shared by the states copied from the one
  // that set it; nullptr for none.
  std::shared_ptr<TPDFSoftMaskState> SoftMask;
  // Shape and opacity: alpha is shape (AIS). On this opaque page both
  // composite alike.
  bool AlphaIsShape = false;
};

}  // namespace quarvel::render
