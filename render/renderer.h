// TPDFRenderer: renders pages of one document onto bitmaps. The caller
// (the page render driver) sizes and whitens the bitmap and works out the
// page geometry; the renderer attaches a drawing surface to the bitmap,
// interprets the page's content from the given matrix and keeps the error
// text of the page.
//
// One renderer serves a range of pages; ClearCachedResources drops what a
// page cached (colour spaces, patterns) before the next one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw/bitmap.h"
#include "platform/draw/geometry.h"
#include "render/surface_settings.h"

namespace quarvel::pdf {
class TPDFDictionary;
class TPDFDocument;
}  // namespace quarvel::pdf

namespace quarvel::render {

class TPDFRendererCore;
class TPDFFontService;
class TPDFImageService;
class TPDFAnnotationService;
class TPDFProgressService;

// Visibility of one optional content group for this render.
struct TKexOCGState {
  int32_t ObjNum = 0;  // the group dictionary's reference
  int32_t GenNum = 0;
  bool Show = true;
};
using TKexOCGStateList = std::vector<TKexOCGState>;

// Where the renderer's output goes; only rdBitmap is drawn.
enum TPDFRenderDest : uint8_t {
  rdBitmap = 0, rdWMF = 1, rdEMF = 2, rdEPS = 3, rdPrinter = 4, rdTextFunnel = 5, rdImageList = 6,
  rdEMFPlus = 7, rdDeviceContext = 8, rdHTML5 = 9, rdCairo = 10, rdCairoBitmap = 11, rdZedR = 12,
  rdZedRBitmap = 13, rdZedRPrinter = 14, rdZedRMemory = 15,
};

class TPDFRenderer {
 public:
  // document is borrowed and outlives the renderer.
  explicit TPDFRenderer(pdf::TPDFDocument& document);
  ~TPDFRenderer();
  TPDFRenderer(const TPDFRenderer&) = delete;
  TPDFRenderer& operator=(const TPDFRenderer&) = delete;

  // Settings of the surface (copied for every page), the render scale in
  // dots per inch (0 counts as 1), the page box (1 MediaBox .. 5 ArtBox,
  // kept for the driver) and the output destination.
  TGDIPlusSettings FGDIPlusSettings;
  double FDPI = 72;
  int32_t FCropType = 2;
  TPDFRenderDest FDestination = rdBitmap;
  // Optional content groups and whether each is shown; groups not listed
  // are shown.
  TKexOCGStateList FOCGStateList;

  // Renders page (a page dictionary of the document) onto bitmap, which
  // is already sized and filled. canvasMat maps default user space to
  // bitmap pixels; pageHeight is the height of the drawn page area in
  // points. Bad content never fails: drawing stops where the content
  // broke and ErrorDesc tells why. Returns ErrorDesc().empty().
  bool RenderPage(pdf::TPDFDictionary* page, draw::Bitmap& bitmap, const draw::Matrix& canvasMat,
                  double pageHeight);

  // The error text of the last page: empty when it rendered cleanly, else
  // "Rendering exception: " + message + CR LF + "Token position " + n (or
  // the text of a failed image).
  const std::string& ErrorDesc() const;
  // Every error of the last page in the order met (the first one's text is
  // ErrorDesc()), up to limits::kMaxPageErrors of them.
  const std::vector<std::string>& PageErrors() const;

  // Drops the colour spaces and patterns cached for the previous page.
  void ClearCachedResources();

  // Text, images and annotations are drawn, and progress reported, by the
  // renderer's services. The defaults draw them all; a service installed
  // here replaces its default (nullptr brings the default back).
  void SetFontService(std::unique_ptr<TPDFFontService> service);
  void SetImageService(std::unique_ptr<TPDFImageService> service);
  void SetAnnotationService(std::unique_ptr<TPDFAnnotationService> service);
  void SetProgressService(std::unique_ptr<TPDFProgressService> service);

  TPDFRendererCore& Core() { return *FCore; }

 private:
  std::unique_ptr<TPDFRendererCore> FCore;
};

}  // namespace quarvel::render
