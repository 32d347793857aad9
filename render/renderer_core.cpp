// TPDFRendererCore: pages, runs, errors and optional content lookups.
#include "render/renderer_core.h"

#include "base/limits.h"
#include "render/annotation_render_service.h"
#include "render/image_render_service.h"
#include "render/interp.h"
#include "render/text_service.h"

namespace quarvel::render {

using namespace quarvel::pdf;

// Runs pages and holds what their content runs share. RenderPage resets the state of the page,
// builds a surface over the bitmap and starts the page's run through RenderContent, which nested
// content enters again with the same FShared. Failures are gathered by RecordError, and RenderPage
// succeeds when no error text remains at the end. Caches keyed by the addresses of document
// objects outlast a run and are emptied by ClearCachedResources.
TPDFRendererCore::TPDFRendererCore(TPDFRenderer& owner, TPDFDocument& document)
    : FOwner(owner),
      FDocument(document),
      FFonts(std::make_unique<TPDFTextFontService>(document)),
      FImages(std::make_unique<TPDFImageRenderService>()),
      FAnnotations(std::make_unique<TPDFAnnotationRenderService>()),
      FProgress(std::make_unique<TPDFBasicProgressService>()) {}

TPDFRendererCore::~TPDFRendererCore() = default;

void TPDFRendererCore::SetFontService(std::unique_ptr<TPDFFontService> service) {
  // Fonts the previous service loaded go with it, and the glyph masks of
  // their outlines.
  FFontResources.clear();
  FGlyphMasks.Clear();
  // Passing nullptr installs a new default, so the pointer is not left empty and Fonts() can
  // dereference it without a check. The other three setters keep the same rule.
  FFonts = service != nullptr ? std::move(service) : std::make_unique<TPDFTextFontService>(FDocument);
}

void TPDFRendererCore::SetImageService(std::unique_ptr<TPDFImageService> service) {
  FImages = service != nullptr ? std::move(service) : std::make_unique<TPDFImageRenderService>();
}

void TPDFRendererCore::SetAnnotationService(std::unique_ptr<TPDFAnnotationService> service) {
  FAnnotations = service != nullptr ? std::move(service) : std::make_unique<TPDFAnnotationRenderService>();
}

void TPDFRendererCore::SetProgressService(std::unique_ptr<TPDFProgressService> service) {
  FProgress = service != nullptr ? std::move(service) : std::make_unique<TPDFBasicProgressService>();
}

bool TPDFRendererCore::RenderPage(TPDFDictionary* page, draw::Bitmap& bitmap, const draw::Matrix& canvasMat,
                                  double pageHeight) {
  ClearErrors();
  FSettings = FOwner.FGDIPlusSettings;
  // A fresh state also removes what an interrupted earlier page may have left, such as an initial
  // state that no run took.
  FShared = TPDFSharedRunState{};
  FShared.CanvasMat = canvasMat;
  FShared.StartMatrix = canvasMat;
  FShared.DPI = FOwner.FDPI > 0 ? FOwner.FDPI : 1.0;
  FColorManager.FFixedGamma = FSettings.UseGammaCorrection;
  FGuard.ResetCount();
  FShadingWork = 0;
  // The errors were cleared above, so a missing page counts as success with an empty error text.
  if (page == nullptr) return true;
  try {
    TPDFPicasso surface(bitmap);
    LendPageState(surface);
    surface.SetPageHeight(pageHeight);
    if (FSettings.UseGDIPlus) {
      surface.UseGDIPlusModel(FSettings);
    } else {
      surface.UseGDIModel();
    }
    // The page's content lies on a transparent page, which lies on the
    // paper.
    const bool layered = FSettings.UseGDIPlus && PageBlendsWithPaper(page);
    if (layered) surface.BeginGroup(TPDFGroupParams{.Isolated = true});
    RenderContent(surface, TPDFRunSource{.Page = page});
    if (layered) surface.EndGroup();
  } catch (const std::exception& e) {
    // Exceptions that reach this point, such as one from setting up the surface, bring no token
    // position, so 0 is reported.
    RecordError(std::string("Rendering exception: ") + e.what() + "\r\nToken position 0");
  }
  return FErrorDesc.empty();
}

void TPDFRendererCore::RenderContent(TPDFGenericCanvas& surface, const TPDFRunSource& source) {
  // Nested runs have no Page and so add to the errors of the page around them.
  if (source.Page != nullptr) ClearErrors();
  // The run lives on the heap: nested runs recurse through here.
  auto run = std::make_unique<TPDFContentRun>(*this, surface, source);
  run->Execute();
}

std::optional<TPDFGraphicsState> TPDFRendererCore::TakeInitialState() {
  std::optional<TPDFGraphicsState> state = std::move(FShared.InitialState);
  // A moved-from optional still holds a value, so without the reset the next run would receive a
  // hollow state instead of none.
  FShared.InitialState.reset();
  return state;
}

void TPDFRendererCore::RecordError(const std::string& text) {
  if (FErrorDesc.empty()) FErrorDesc = text;
  if (FErrors.size() < limits::kMaxPageErrors) FErrors.push_back(text);
  // Counted even when the text is no longer kept, so FErrorCount can exceed the size of FErrors.
  ++FErrorCount;
}

void TPDFRendererCore::ClearErrors() {
  FErrorDesc.clear();
  FErrors.clear();
  FErrorCount = 0;
}

std::optional<bool> TPDFRendererCore::GroupShown(const TPDFIndRef* ref, bool last) const {
  if (ref == nullptr) return std::nullopt;
  std::optional<bool> shown;
  for (const TKexOCGState& state : FOwner.FOCGStateList) {
    if (state.ObjNum == ref->ObjNum() && state.GenNum == ref->GenNum()) {
      shown = state.Show;
      // With the same reference listed first as shown and then as hidden, the result is true
      // without last and false with it. An unlisted group gives no value, which callers can tell
      // from a hidden one.
      if (!last) break;
    }
  }
  return shown;
}

std::shared_ptr<const TPDFICCTransform> TPDFRendererCore::ICCTransform(TPDFStream* profile, int components) {
  auto found = FICCTransforms.find(profile);
  if (found != FICCTransforms.end()) {
    // A transform made for 3 components is not handed out for 4. A cached nullptr records that
    // creation failed, which saves decoding the stream again.
    if (found->second == nullptr || found->second->GetComponents() == components) return found->second;
    return nullptr;
  }
  std::shared_ptr<const TPDFICCTransform> transform = TPDFICCTransform::Create(FAccess.DecodeStream(profile), components);
  FICCTransforms.emplace(profile, transform);
  return transform;
}

void TPDFRendererCore::LendPageState(TPDFPicasso& surface) {
  surface.UseGlyphMaskCache(FGlyphMasks);
  surface.UseShadingBudget(FShadingWork);
}

void TPDFRendererCore::ClearCachedResources() {
  FICCTransforms.clear();
  FImages->ClearCache();
  // Destroying a pattern takes its tile out of the budget it reports to, so the byte count falls
  // along with the patterns.
  FPatterns.clear();
  FColorSpaces.clear();
  FColorSpaceIndex.clear();
  // These handles hold pointers into FColorSpaces and FPatternBases, so the containers have to be
  // emptied together; a handle left here would point at freed objects.
  FResolvedSpaces.clear();
  FPatternBases.clear();
  FFontResources.clear();
}

}  // namespace quarvel::render
