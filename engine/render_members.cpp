// The engine's render front ends: pages of the selected document into
// image files, with the engine's render settings.
#include <string>

#include "engine/document_store.h"
#include "engine/engine.h"
#include "pdf/syntax/text_string.h"
#include "render/driver.h"
#include "render/driver_ocg.h"

namespace quarvel::engine {

namespace {

render::TRenderRequest MakeRequest(pdf::TPDFDocument& doc, double dpi, double renderScale, int32_t options,
                                   uint32_t quality, const render::TGDIPlusSettings& settings) {
  render::TRenderRequest request;
  request.Scale = dpi * renderScale;
  request.Options = options;
  request.Quality = static_cast<int>(quality);
  request.Settings = settings;
  request.OCGStates = render::BuildOCGViewList(doc);
  return request;
}

}  // namespace

int32_t TKestrin::RenderPageToFile(double DPI, int32_t Page, int32_t Options, const std::u16string& FileName) {
  FLastRenderError.clear();
  pdf::TPDFDocument& doc = *Selected().Doc;
  render::TRenderRequest request = MakeRequest(doc, DPI, FRenderScale, Options, FJPEGQuality, FGDIPlusSettings);
  request.CropType = FRenderCropType;
  std::string text;
  const int32_t result = render::RenderPageToFile(doc, request, Page, FileName, text);
  FLastRenderError = pdf::Utf8ToWide(text);
  ReportWarnings();
  return result;
}

int32_t TKestrin::RenderDocumentToFile(double DPI, int32_t StartPage, int32_t EndPage, int32_t Options,
                                       const std::u16string& FileName) {
  FLastRenderError.clear();
  pdf::TPDFDocument& doc = *Selected().Doc;
  // A range is always bounded by the CropBox; FRenderCropType is for
  // single pages.
  const render::TRenderRequest request =
      MakeRequest(doc, DPI, FRenderScale, Options, FJPEGQuality, FGDIPlusSettings);
  std::string text;
  try {
    render::RenderDocumentToFile(doc, request, StartPage, EndPage, FileName, text);
  } catch (...) {
    // An output file that cannot be created ends the range; the pages
    // written before it keep their texts.
    FLastRenderError = pdf::Utf8ToWide(text);
    ReportWarnings();
    throw;
  }
  FLastRenderError = pdf::Utf8ToWide(text);
  ReportWarnings();
  return 1;
}

std::u16string TKestrin::RenderErrorText() { return FLastRenderError; }

}  // namespace quarvel::engine
