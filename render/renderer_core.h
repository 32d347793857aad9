// TPDFRendererCore: what the content runs of one renderer share: the
// settings of the page, the shared run state (the current matrix and what
// a nested run is handed), the colour manager, the caches of colour
// spaces, fonts and patterns, the services, the guard of nested runs and
// the page's errors.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "base/limits.h"
#include "pdf/syntax/syntax.h"
#include "render/glyph_mask_cache.h"
#include "render/annotation_service.h"
#include "render/colour_icc.h"
#include "render/colour_manager.h"
#include "render/colour_space_handle.h"
#include "render/font_resource.h"
#include "render/font_service.h"
#include "render/image_service.h"
#include "render/interp_state.h"
#include "render/nested_guard.h"
#include "render/object_access.h"
#include "render/pattern.h"
#include "render/progress_service.h"
#include "render/renderer.h"
#include "render/shared_run_state.h"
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

class TPDFRendererCore {
 public:
  TPDFRendererCore(TPDFRenderer& owner, pdf::TPDFDocument& document);
  ~TPDFRendererCore();

  bool RenderPage(pdf::TPDFDictionary* page, draw::Bitmap& bitmap, const draw::Matrix& canvasMat, double pageHeight);
  // Runs one content stream on surface (also nested: forms, cells,
  // appearances, glyphs). A page run starts the page's error text afresh;
  // a nested run leaves it as it is.
  void RenderContent(TPDFGenericCanvas& surface, const TPDFRunSource& source);

  void ClearCachedResources();

  // The colour space a colour-space operand (a name token) names under the
  // resources. Each colour-space resource is resolved once; later
  // operands naming it get the same handle.
  TPDFColorSpaceHandle ResolveColorSpace(pdf::TPDFDictionary* resources, pdf::TBytesView operand);
  // The font resource a font operand ("/" + name) names under the
  // resources' Font dictionary, or that a reference leads to (a graphics
  // state's Font); nullptr when it is no font dictionary. The font service
  // loads each dictionary once.
  TPDFFontHandle ResolveFont(pdf::TPDFDictionary* resources, pdf::TBytesView operand);
  TPDFFontHandle FontByReference(pdf::TPDFIndRef* ref);
  // Finds (or builds and caches) the pattern or shading named under the
  // resources' Pattern, else Shading dictionary; renders a tiling cell when
  // the surface can tile it. nullptr when none.
  TKexPattern* LookupPattern(pdf::TPDFDictionary* resources, pdf::TBytesView name, const TPDFGenericCanvas& surface);
  // The transform of an ICC profile stream to sRGB for `components`
  // channels, made once per page; nullptr when the profile is unusable.
  std::shared_ptr<const TPDFICCTransform> ICCTransform(pdf::TPDFStream* profile, int components);
  // Renders a soft mask's group over the mask's area and turns it into
  // coverage (luminosity or alpha, through its transfer function), kept in
  // mask.Coverage; that stays nullptr when the mask names no usable group.
  // When the mask covers nothing beyond its group's box, the area shrinks
  // to the box.
  void RenderSoftMask(TPDFSoftMaskState& mask);
  // Whether the objects the page can reach (its resources, those of its
  // forms, patterns, Type 3 fonts, soft masks and annotation appearances)
  // name a blend mode that would blend with the white paper; the page is
  // then drawn as an isolated group over it.
  bool PageBlendsWithPaper(pdf::TPDFDictionary* page) const;
  // Lends the page's shared counters (glyph masks, shading work) to a
  // surface of the page.
  void LendPageState(TPDFPicasso& surface);
  // Renders a tiling cell into a tile image (the pattern's callback).
  std::optional<TKexTileImage> RenderPatternCell(const TKexPattern& pattern, const TKexTileCell& cell);

  // Records an error of the page. The first is the page's error text;
  // every one is kept in order, up to limits::kMaxPageErrors (later ones
  // are only counted).
  void RecordError(const std::string& text);
  const std::string& ErrorDesc() const { return FErrorDesc; }
  const std::vector<std::string>& Errors() const { return FErrors; }
  // All errors of the page, kept or not.
  size_t ErrorCount() const { return FErrorCount; }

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

  // What the runs share (a nested run changes it through a
  // TPDFNestedScope, which gives it back afterwards).
  // The current user-to-device matrix, which the run's cm and Q change.
  const draw::Matrix& CanvasMat() const { return FShared.CanvasMat; }
  void SetCanvasMat(const draw::Matrix& matrix) { FShared.CanvasMat = matrix; }
  // The matrix the page (or a pattern's cell) started from.
  const draw::Matrix& StartMatrix() const { return FShared.StartMatrix; }
  // Resources for content that has none of its own.
  pdf::TPDFDictionary* ParentResources() const { return FShared.ParentResources; }
  // The state handed over to the next run, which takes it; none: that run
  // starts from a fresh state.
  std::optional<TPDFGraphicsState> TakeInitialState();
  // An annotation appearance is running.
  bool DrawingAnnotation() const { return FShared.DrawingAnnot; }
  double DPI() const { return FShared.DPI; }
  // Optional content counts while rendering page content (not pattern
  // cells).
  bool UseOptionalContent() const { return FShared.UseOCG; }

 private:
  friend class TPDFNestedScope;

  TPDFColorSpaceHandle HandleForSpace(pdf::TPDFObject* space, pdf::TBytesView resName, int depth);
  TPDFColorSpaceHandle HandleForArray(pdf::TPDFArray* array, pdf::TBytesView family, pdf::TBytesView resName);
  // The font resource of a Font entry (a dictionary or a reference to one).
  TPDFFontHandle FontFor(pdf::TPDFObject* entry);

  TPDFRenderer& FOwner;
  pdf::TPDFDocument& FDocument;
  TGDIPlusSettings FSettings;
  TPDFSharedRunState FShared;
  TPDFSimpleColorManager FColorManager;
  TPDFObjectAccess FAccess;
  TPDFNestedGuard FGuard;
  std::unique_ptr<TPDFFontService> FFonts;
  // Glyph masks of every page; emptied with the fonts whose outlines they
  // are keyed by.
  TPDFGlyphMaskCache FGlyphMasks;
  std::unique_ptr<TPDFImageService> FImages;
  std::unique_ptr<TPDFAnnotationService> FAnnotations;
  std::unique_ptr<TPDFProgressService> FProgress;
  void ClearErrors();

  std::string FErrorDesc;
  std::vector<std::string> FErrors;
  size_t FErrorCount = 0;

  // Colour-space objects (one per colour-space array), the handles of
  // resolved colour-space resources, and the base spaces of pattern spaces;
  // deques keep what handles point at in place.
  std::deque<TPDFColorSpaceObject> FColorSpaces;
  std::unordered_map<const pdf::TPDFArray*, TPDFColorSpaceObject*> FColorSpaceIndex;
  std::unordered_map<const pdf::TPDFObject*, TPDFColorSpaceHandle> FResolvedSpaces;
  std::deque<TPDFColorSpaceHandle> FPatternBases;
  std::unordered_map<const pdf::TPDFDictionary*, std::unique_ptr<TPDFFontResource>> FFontResources;
  // The budget outlives the patterns that report to it.
  TKexTileBudget FTileBudget{limits::kMaxPatternTileBytes};
  std::vector<std::unique_ptr<TKexPattern>> FPatterns;
  std::unordered_map<const pdf::TPDFStream*, std::shared_ptr<const TPDFICCTransform>> FICCTransforms;
  // Shading work of the page, shared by all its surfaces.
  int64_t FShadingWork = 0;
};

}  // namespace quarvel::render
