// TPDFRenderer: the driver's entry point over the shared core.
#include "render/renderer.h"

#include "render/renderer_core.h"

namespace quarvel::render {

TPDFRenderer::TPDFRenderer(pdf::TPDFDocument& document)
    : FCore(std::make_unique<TPDFRendererCore>(*this, document)) {}

TPDFRenderer::~TPDFRenderer() = default;

bool TPDFRenderer::RenderPage(pdf::TPDFDictionary* page, draw::Bitmap& bitmap, const draw::Matrix& canvasMat,
                              double pageHeight) {
  return FCore->RenderPage(page, bitmap, canvasMat, pageHeight);
}

const std::string& TPDFRenderer::ErrorDesc() const { return FCore->ErrorDesc(); }

void TPDFRenderer::ClearCachedResources() { FCore->ClearCachedResources(); }

void TPDFRenderer::SetHooks(std::unique_ptr<TPDFRenderHooks> hooks) { FCore->SetHooks(std::move(hooks)); }

}  // namespace quarvel::render
