// TPDFSharedRunState: what the content runs of one renderer share, kept by
// the renderer core and changed for the length of a nested run through a
// TPDFNestedScope.
#pragma once

#include <optional>

#include "platform/draw/geometry.h"
#include "render/interp_state.h"

namespace quarvel::pdf {
class TPDFDictionary;
}

namespace quarvel::render {

struct TPDFSharedRunState {
  // The current user-to-device matrix; always the current state's CTM.
  draw::Matrix CanvasMat;
  // The matrix the page (or a pattern's cell) started from.
  draw::Matrix StartMatrix;
  // Resources for content that has none of its own.
  pdf::TPDFDictionary* ParentResources = nullptr;
  // The state the next run starts from (taken by it); none: a fresh one.
  std::optional<TPDFGraphicsState> InitialState;
  // An annotation appearance is running.
  bool DrawingAnnot = false;
  // Dots per inch of the output.
  double DPI = 72;
  // Optional content counts (page content, not pattern cells).
  bool UseOCG = true;
};

}  // namespace quarvel::render
