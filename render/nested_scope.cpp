// Saving and giving back the shared state of the runs around a nested run.
#include "render/nested_scope.h"

#include "render/renderer_core.h"

namespace quarvel::render {

// Copies the core's FShared whole and moves the copy back on destruction, while the setters write
// straight to FShared in between. A value that no setter touches therefore carries over into the
// nested run. Scopes on one core have to end in reverse order, or the inner one would put back
// values the outer one had already undone.
TPDFNestedScope::TPDFNestedScope(TPDFRendererCore& core) : FCore(core), FSaved(core.FShared) {}

TPDFNestedScope::~TPDFNestedScope() { FCore.FShared = std::move(FSaved); }

void TPDFNestedScope::SetCanvasMat(const draw::Matrix& matrix) { FCore.FShared.CanvasMat = matrix; }

void TPDFNestedScope::SetStartMatrix(const draw::Matrix& matrix) { FCore.FShared.StartMatrix = matrix; }

void TPDFNestedScope::SetParentResources(pdf::TPDFDictionary* resources) {
  FCore.FShared.ParentResources = resources;
}

void TPDFNestedScope::HandOver(const TPDFGraphicsState& state) { FCore.FShared.InitialState = state; }

// An InitialState set for the run around this one may still be in FShared.
void TPDFNestedScope::StartFresh() { FCore.FShared.InitialState.reset(); }

void TPDFNestedScope::SetDrawingAnnotation(bool drawing) { FCore.FShared.DrawingAnnot = drawing; }

void TPDFNestedScope::SetResolution(double dpi) { FCore.FShared.DPI = dpi; }

void TPDFNestedScope::IgnoreOptionalContent() { FCore.FShared.UseOCG = false; }

}  // namespace quarvel::render
