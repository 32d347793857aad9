// TPDFRenderer: the driver's entry point over the shared core.
#include "render/renderer.h"

#include "render/renderer_core.h"

namespace quarvel::render {

// Passes the renderer's calls on to a TPDFRendererCore that it owns. The core keeps a reference
// back to this object and reads its public fields when a page is rendered, so settings have to be
// in place before RenderPage is called. Errors and cached resources live in the core.
TPDFRenderer::TPDFRenderer(pdf::TPDFDocument& document)
    : FCore(std::make_unique<TPDFRendererCore>(*this, document)) {}

// Defined here because unique_ptr needs the complete TPDFRendererCore to delete it, and the header
// only declares that class.
TPDFRenderer::~TPDFRenderer() = default;

bool TPDFRenderer::RenderPage(pdf::TPDFDictionary* page, draw::Bitmap& bitmap, const draw::Matrix& canvasMat,
                              double pageHeight) {
  return FCore->RenderPage(page, bitmap, canvasMat, pageHeight);
}

const std::string& TPDFRenderer::ErrorDesc() const { return FCore->ErrorDesc(); }

const std::vector<std::string>& TPDFRenderer::PageErrors() const { return FCore->Errors(); }

void TPDFRenderer::ClearCachedResources() { FCore->ClearCachedResources(); }

void TPDFRenderer::SetFontService(std::unique_ptr<TPDFFontService> service) {
  FCore->SetFontService(std::move(service));
}

void TPDFRenderer::SetImageService(std::unique_ptr<TPDFImageService> service) {
  FCore->SetImageService(std::move(service));
}

void TPDFRenderer::SetAnnotationService(std::unique_ptr<TPDFAnnotationService> service) {
  FCore->SetAnnotationService(std::move(service));
}

void TPDFRenderer::SetProgressService(std::unique_ptr<TPDFProgressService> service) {
  FCore->SetProgressService(std::move(service));
}

}  // namespace quarvel::render
