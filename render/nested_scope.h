// TPDFNestedScope: taken by whoever starts a nested content run (a form
// XObject, a tiling pattern's cell, and an annotation appearance or a Type
// 3 glyph once those are drawn) for as long as the run lasts. It saves what
// the runs of one renderer share, lets the caller set what the nested run
// starts from, and gives the saved values back when it ends, also when an
// exception passes.
#pragma once

#include "platform/draw/geometry.h"
#include "render/interp_state.h"
#include "render/shared_run_state.h"

namespace quarvel::pdf {
class TPDFDictionary;
}

namespace quarvel::render {

class TPDFRendererCore;

class TPDFNestedScope {
 public:
  explicit TPDFNestedScope(TPDFRendererCore& core);
  ~TPDFNestedScope();
  TPDFNestedScope(const TPDFNestedScope&) = delete;
  TPDFNestedScope& operator=(const TPDFNestedScope&) = delete;

  // The current matrix, and the matrix the nested content starts from
  // (what annotations are placed by).
  void SetCanvasMat(const draw::Matrix& matrix);
  void SetStartMatrix(const draw::Matrix& matrix);
  // The resources of content that has none of its own.
  void SetParentResources(pdf::TPDFDictionary* resources);
  // The nested run starts from this state instead of a fresh one; or,
  // with StartFresh, from a fresh one.
  void HandOver(const TPDFGraphicsState& state);
  void StartFresh();
  // An annotation appearance runs (drawn even when only form fields are).
  void SetDrawingAnnotation(bool drawing);
  // Dots per inch of the nested run's output.
  void SetResolution(double dpi);
  // The nested run shows all of its content, whatever optional content
  // says (a pattern's cell).
  void IgnoreOptionalContent();

 private:
  TPDFRendererCore& FCore;
  TPDFSharedRunState FSaved;
};

}  // namespace quarvel::render
