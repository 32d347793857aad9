// TPDFRendererCore: what the content runs of one renderer share: the
// settings of the page, the current matrix, the colour manager and the
// caches of colour spaces and patterns, the guard of nested runs and the
// error text.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "pdf/syntax/syntax.h"
#include "render/colour_devicen.h"
#include "render/colour_indexed.h"
#include "render/colour_lab.h"
#include "render/colour_manager.h"
#include "render/colour_separation.h"
#include "render/interp_state.h"
#include "render/nested_guard.h"
#include "render/object_access.h"
#include "render/pattern.h"
#include "render/annotation_service.h"
#include "render/font_service.h"
#include "render/image_service.h"
#include "render/progress_service.h"
#include "render/renderer.h"
#include "render/surface.h"

namespace quarvel::render {

// What a content run reads.
struct TPDFRunSource {
  pdf::TPDFDictionary* Page = nullptr;    // a page: Contents, inherited Resources
  pdf::TPDFStream* Stream = nullptr;      // a form, pattern cell or appearance
  pdf::TPDFDictionary* Dict = nullptr;    // with Text: whose Resources apply
  const pdf::TBytes* Text = nullptr;      // content given as text
  pdf::TPDFIndRef* Container = nullptr;   // the reference the source came from
};

// An exception that ends a content run; its message goes into the error
// text.
class TPDFRenderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A colour-space object of the caches.
using TPDFColorSpaceObject =
    std::variant<std::unique_ptr<TPDFSeparationColorSpace>, std::unique_ptr<TPDFDeviceNColorSpace>,
                 std::unique_ptr<TPDFIndexedColorSpace>, std::unique_ptr<TPDFLabColorSpace>>;

class TPDFRendererCore {
 public:
  static constexpr int32_t kHandleBase = 0x58000000;

  TPDFRendererCore(TPDFRenderer& owner, pdf::TPDFDocument& document);
  ~TPDFRendererCore();

  bool RenderPage(pdf::TPDFDictionary* page, draw::Bitmap& bitmap, const draw::Matrix& canvasMat, double pageHeight);
  // Runs one content stream on surface (also nested: forms, cells,
  // appearances, glyphs). A page run starts the page's error text afresh;
  // a nested run leaves it as it is.
  void RenderContent(TPDFGenericCanvas& surface, const TPDFRunSource& source);

  void ClearCachedResources();

  // The colour-space key of a colour-space operand (a name token) under
  // the resources. A pattern space with a base space keys the base in
  // brackets: "Pattern[DeviceRGB]".
  std::string ResolveColorSpace(pdf::TPDFDictionary* resources, pdf::TBytesView operand);
  // The cached object of a key's handle, or nullptr.
  TPDFColorSpaceObject* ColorSpaceByHandle(int64_t handle);
  // Finds (or builds and caches) the pattern or shading named under the
  // resources' Pattern, else Shading dictionary; renders a tiling cell when
  // the surface can tile it. nullptr when none.
  TKexPattern* LookupPattern(pdf::TPDFDictionary* resources, pdf::TBytesView name, const TPDFGenericCanvas& surface);
  // Renders a tiling cell into a tile image (the pattern's callback).
  std::optional<TKexTileImage> RenderPatternCell(const TKexPattern& pattern, const TKexTileCell& cell);

  // Records an error of the page; the first one stays.
  void RecordError(const std::string& text);
  const std::string& ErrorDesc() const { return FErrorDesc; }

  // Whether a group is shown: the Show of the first (or, with last, the
  // last) listed entry of the reference; nothing when it is not listed.
  std::optional<bool> GroupShown(const pdf::TPDFIndRef* ref, bool last) const;

  TPDFRenderer& Owner() { return FOwner; }
  pdf::TPDFDocument& Document() { return FDocument; }
  const TGDIPlusSettings& Settings() const { return FSettings; }
  TPDFSimpleColorManager& ColorManager() { return FColorManager; }
  const TPDFObjectAccess& Access() const { return FAccess; }
  TPDFNestedGuard& Guard() { return FGuard; }
  // The services text, images, annotations and progress go to; each is
  // replaced by the next Set call, nullptr bringing back the default.
  TPDFFontService& Fonts() { return *FFonts; }
  TPDFImageService& Images() { return *FImages; }
  TPDFAnnotationService& Annotations() { return *FAnnotations; }
  TPDFProgressService& Progress() { return *FProgress; }
  void SetFontService(std::unique_ptr<TPDFFontService> service);
  void SetImageService(std::unique_ptr<TPDFImageService> service);
  void SetAnnotationService(std::unique_ptr<TPDFAnnotationService> service);
  void SetProgressService(std::unique_ptr<TPDFProgressService> service);
  double DPI() const { return FDPI; }
  // Optional content counts while rendering page content (not pattern
  // cells).
  bool UseOptionalContent() const { return FUseOCG; }

  // Shared matrix and hand-over state of the runs.
  draw::Matrix CanvasMat;
  draw::Matrix StartMatrix;
  pdf::TPDFDictionary* ParentResources = nullptr;
  TPDFGraphicsState FInitialState;
  bool FUseInitialState = false;
  bool FDrawingAnnot = false;

 private:
  std::string KeyForSpace(pdf::TPDFObject* space, pdf::TBytesView resName, int depth);
  std::string KeyForArray(pdf::TPDFArray* array, pdf::TBytesView family, pdf::TBytesView resName);

  TPDFRenderer& FOwner;
  pdf::TPDFDocument& FDocument;
  TGDIPlusSettings FSettings;
  double FDPI = 72;
  bool FUseOCG = true;
  TPDFSimpleColorManager FColorManager;
  TPDFObjectAccess FAccess;
  TPDFNestedGuard FGuard;
  std::unique_ptr<TPDFFontService> FFonts;
  std::unique_ptr<TPDFImageService> FImages;
  std::unique_ptr<TPDFAnnotationService> FAnnotations;
  std::unique_ptr<TPDFProgressService> FProgress;
  std::string FErrorDesc;

  std::vector<TPDFColorSpaceObject> FColorSpaces;  // identity list
  std::unordered_map<const pdf::TPDFArray*, size_t> FColorSpaceIndex;
  std::vector<std::unique_ptr<TKexPattern>> FPatterns;
};

}  // namespace quarvel::render
