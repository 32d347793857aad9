// TPDFAnnotationRenderService: which annotations a pass draws, and how
// each is placed, clipped and run.
#include "render/annotation_render_service.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "base/limits.h"
#include "render/annotation_stamps.h"
#include "render/interp.h"
#include "render/nested_scope.h"

namespace quarvel::render {

using namespace quarvel::pdf;

namespace {

// Annotation flags (F) that keep an annotation off the page.
constexpr int32_t kFlagHidden = 2;
constexpr int32_t kFlagNoView = 32;
// Dash elements of a link border taken; real borders have two or four.
constexpr size_t kMaxBorderDashes = 64;

using TFour = std::array<double, 4>;

// An array whose first four elements are numbers.
std::optional<TFour> FourNumbers(const TPDFObjectAccess& access, TPDFObject* obj) {
  const auto* array = PDFCast<TPDFArray>(access.Resolve(obj));
  if (array == nullptr || array->GetCount() < 4) return std::nullopt;
  TFour values{};
  for (int i = 0; i < 4; ++i) {
    const std::optional<double> value = access.Number(array->GetItem(i));
    if (!value) return std::nullopt;
    values[static_cast<size_t>(i)] = *value;
  }
  return values;
}

// Whether the annotation is a form field's widget: it carries a field
// type, itself or (a widget under a field) through its Parent chain.
bool IsFormField(const TPDFObjectAccess& access, TPDFDictionary* annot) {
  if (annot->FindValueByKeyName("FT") != nullptr) return true;
  if (access.Name(access.Entry(annot, "Subtype")) != "Widget") return false;
  TPDFDictionary* node = PDFCast<TPDFDictionary>(access.Entry(annot, "Parent"));
  // A chain that loops ends at the depth limit.
  for (int depth = 0; node != nullptr && depth < limits::kMaxFieldTreeDepth; ++depth) {
    if (node->FindValueByKeyName("FT") != nullptr) return true;
    node = PDFCast<TPDFDictionary>(access.Entry(node, "Parent"));
  }
  return false;
}

// The normal appearance: AP's N when it is a stream, else the stream N's
// states give for the annotation's AS. ref is the reference it was
// reached through, if any.
TPDFStream* NormalAppearance(const TPDFObjectAccess& access, TPDFDictionary* annot, TPDFIndRef*& ref) {
  ref = nullptr;
  auto* ap = PDFCast<TPDFDictionary>(access.Entry(annot, "AP"));
  if (ap == nullptr) return nullptr;
  TPDFObject* raw = ap->FindValueByKeyName("N");
  TPDFObject* normal = access.Resolve(raw);
  if (auto* states = PDFCast<TPDFDictionary>(normal)) {
    const auto* state = PDFCast<TPDFName>(access.Entry(annot, "AS"));
    if (state == nullptr) return nullptr;
    raw = states->FindValueByKeyName(state->GetValue());
    normal = access.Resolve(raw);
  }
  auto* stream = PDFCast<TPDFStream>(normal);
  if (stream != nullptr) ref = PDFCast<TPDFIndRef>(raw);
  return stream;
}

// The closed path of the rectangle x1 y1 x2 y2 under the matrix.
void RectanglePath(TPDFGenericCanvas& surface, const draw::Matrix& matrix, const TFour& rect) {
  const draw::Point p0 = matrix.Map({rect[0], rect[1]}), p1 = matrix.Map({rect[0], rect[3]}),
                    p2 = matrix.Map({rect[2], rect[3]}), p3 = matrix.Map({rect[2], rect[1]});
  surface.BeginPath();
  surface.MoveTo(p0.x, p0.y);
  surface.AddLineToPath(p1.x, p1.y);
  surface.AddLineToPath(p2.x, p2.y);
  surface.AddLineToPath(p3.x, p3.y);
  surface.ClosePath();
}

// The matrix that fits box (after matrix) into rect (x1 y1 x2 y2, in order):
// the box's bounds scaled and moved onto the rectangle. Nothing when the
// box has no area.
std::optional<draw::Matrix> FitInto(const TFour& rect, const TFour& box, const draw::Matrix& matrix) {
  const draw::Point corners[] = {matrix.Map({box[0], box[1]}), matrix.Map({box[2], box[1]}),
                                 matrix.Map({box[2], box[3]}), matrix.Map({box[0], box[3]})};
  double bx1 = corners[0].x, bx2 = corners[0].x, by1 = corners[0].y, by2 = corners[0].y;
  for (const draw::Point& p : corners) {
    bx1 = std::min(bx1, p.x);
    bx2 = std::max(bx2, p.x);
    by1 = std::min(by1, p.y);
    by2 = std::max(by2, p.y);
  }
  // Also false for bounds that are not numbers.
  if (!(bx2 > bx1) || !(by2 > by1)) return std::nullopt;
  const double sx = (rect[2] - rect[0]) / (bx2 - bx1);
  const double sy = (rect[3] - rect[1]) / (by2 - by1);
  const draw::Matrix fit{sx, 0, 0, sy, rect[0] - bx1 * sx, rect[1] - by1 * sy};
  if (!fit.IsFinite()) return std::nullopt;
  return fit;
}

// What every annotation of one pass shares.
struct TPass {
  TPDFContentRun& Run;
  int32_t PageClip;
};

// Runs content as an annotation's appearance from the page's start
// matrix: placement maps the content's space to the page's, and the
// content is clipped to rect. guardSource identifies the content to the
// guard of nested runs.
void RunAppearance(const TPass& pass, const TPDFRunSource& source, const void* guardSource, const TFour& rect,
                   const draw::Matrix& placement) {
  TPDFContentRun& run = pass.Run;
  TPDFRendererCore& core = run.Core();
  TPDFGenericCanvas& surface = run.Surface();
  TPDFNestedGuard::TScope scope = core.Guard().Enter(guardSource);
  if (!scope.Entered()) throw TPDFRenderError(scope.Message());
  const draw::Matrix start = core.StartMatrix();
  const draw::Matrix matrix = draw::Multiply(placement, start);
  if (!matrix.IsFinite()) return;

  const int32_t savedClip = surface.GetCurrentClipRegion();
  {
    TPDFNestedScope nested(core);
    nested.SetParentResources(run.Resources());
    nested.SetCanvasMat(matrix);
    nested.StartFresh();
    // Drawn also when only form fields are: the appearance is what shows.
    nested.SetDrawingAnnotation(true);
    surface.SetClippingRegion(pass.PageClip);
    surface.SetCurrentXForm(start);
    RectanglePath(surface, start, rect);
    surface.SetClippingPath(pfAlternate);
    surface.NullPath();
    surface.SetCurrentXForm(matrix);
    core.RenderContent(surface, source);
  }
  surface.SetCurrentXForm(core.CanvasMat());
  surface.SetClippingRegion(savedClip);
  // The page's own paint sends everything but its blend mode again.
  surface.SetBlendMode(run.State().BlendMode);
}

// Rectangle corners in ascending order.
TFour Ordered(const TFour& r) {
  return {std::min(r[0], r[2]), std::min(r[1], r[3]), std::max(r[0], r[2]), std::max(r[1], r[3])};
}

void DrawAppearance(const TPass& pass, TPDFStream* appearance, TPDFIndRef* ref, const TFour& rect) {
  const TPDFObjectAccess& access = pass.Run.Core().Access();
  TPDFDictionary* dict = appearance->GetDictionary();
  const std::optional<TFour> box = FourNumbers(access, access.Entry(dict, "BBox"));
  if (!box) return;
  draw::Matrix matrix;
  if (const auto m = access.ExactNumbers(dict->FindValueByKeyName("Matrix"), 6)) {
    matrix = {(*m)[0], (*m)[1], (*m)[2], (*m)[3], (*m)[4], (*m)[5]};
  }
  const TFour ordered = Ordered(rect);
  const std::optional<draw::Matrix> fit = FitInto(ordered, *box, matrix);
  if (!fit) return;
  RunAppearance(pass, TPDFRunSource{.Stream = appearance, .Container = ref}, appearance, ordered,
                draw::Multiply(matrix, *fit));
}

void DrawStamp(const TPass& pass, TPDFDictionary* annot, const TFour& rect) {
  const TPDFObjectAccess& access = pass.Run.Core().Access();
  const TBytes content = StampContent(access.Name(access.Entry(annot, "Name")));
  const TFour ordered = Ordered(rect);
  const std::optional<draw::Matrix> fit = FitInto(ordered, {0, 0, kStampWidth, kStampHeight}, draw::Matrix{});
  if (!fit) return;
  RunAppearance(pass, TPDFRunSource{.Dict = StampResourceOwner(), .Text = &content}, &content, ordered, *fit);
}

// A link border's colour: C as grey (one component), RGB (three) or CMYK
// (four); black without C, and none (no border) for an empty C.
std::optional<TColorRef> BorderColor(TPDFRendererCore& core, TPDFDictionary* annot) {
  const TPDFObjectAccess& access = core.Access();
  const auto* array = PDFCast<TPDFArray>(access.Entry(annot, "C"));
  if (array == nullptr) return kColorBlack;
  std::vector<double> c;
  for (TPDFObject* item : array->Items()) {
    if (c.size() > 4) break;
    c.push_back(std::clamp(access.Number(item).value_or(0.0), 0.0, 1.0));
  }
  TPDFSimpleColorManager& manager = core.ColorManager();
  switch (c.size()) {
    case 0: return std::nullopt;
    case 1: {
      // Grey goes straight to the channels, as the content's grey does.
      const auto level = static_cast<uint8_t>(std::nearbyint(c[0] * 255.0));
      return MakeColorRef(level, level, level);
    }
    case 3: return manager.RGB2Color({c[0], c[1], c[2]});
    case 4: return manager.RGB2Color(manager.CMYK2RGB({c[0], c[1], c[2], c[3]}));
    default: return kColorBlack;
  }
}

struct TBorderPen {
  double Width = 1;
  std::vector<float> Dash;  // empty: solid
};

// Dash lengths from an array; rounded to whole units when round is set.
// A pattern with a negative length or none at all draws solid.
std::vector<float> DashOf(const TPDFObjectAccess& access, const TPDFArray& array, bool round) {
  std::vector<float> dash;
  double total = 0;
  for (TPDFObject* item : array.Items()) {
    if (dash.size() >= kMaxBorderDashes) break;
    double length = access.Number(item).value_or(0.0);
    if (round) length = std::nearbyint(length);
    if (length < 0) return {};
    total += length;
    dash.push_back(static_cast<float>(std::min(length, 1e6)));
  }
  if (!(total > 0)) return {};
  return dash;
}

// The border's pen: BS's W and D when there is a BS dictionary, else
// Border's width (third element) and dash (a fourth element that is an
// array; any other fourth element means no border). Width 1 by default.
TBorderPen BorderPen(const TPDFObjectAccess& access, TPDFDictionary* annot) {
  TBorderPen pen;
  if (auto* style = PDFCast<TPDFDictionary>(access.Entry(annot, "BS"))) {
    if (const auto width = access.Number(style->FindValueByKeyName("W"))) pen.Width = *width;
    if (const auto* dash = PDFCast<TPDFArray>(access.Entry(style, "D"))) pen.Dash = DashOf(access, *dash, false);
    return pen;
  }
  const auto* border = PDFCast<TPDFArray>(access.Entry(annot, "Border"));
  if (border == nullptr || border->GetCount() < 3) return pen;
  pen.Width = access.Number(border->GetItem(2)).value_or(pen.Width);
  if (border->GetCount() >= 4) {
    if (const auto* dash = PDFCast<TPDFArray>(access.Resolve(border->GetItem(3)))) {
      pen.Dash = DashOf(access, *dash, true);
    } else {
      pen.Width = 0;
    }
  }
  return pen;
}

// A link without an appearance: its rectangle stroked (corners as given)
// with the border's pen and colour.
void DrawLinkBorder(const TPass& pass, TPDFDictionary* annot, const TFour& rect) {
  TPDFContentRun& run = pass.Run;
  TPDFRendererCore& core = run.Core();
  const std::optional<TColorRef> color = BorderColor(core, annot);
  const TBorderPen pen = BorderPen(core.Access(), annot);
  if (!color || !(pen.Width > 0)) return;
  // Not a nested run, but counted as one: a page of countless links is
  // bounded like a page of countless appearances.
  TPDFNestedGuard::TScope scope = core.Guard().Enter(annot);
  if (!scope.Entered()) throw TPDFRenderError(scope.Message());

  TPDFGenericCanvas& surface = run.Surface();
  const draw::Matrix start = core.StartMatrix();
  const int32_t savedClip = surface.GetCurrentClipRegion();
  surface.SetClippingRegion(pass.PageClip);
  surface.SetCurrentXForm(start);
  surface.SetBlendMode(bmNormal);
  surface.SetStrokeAlpha(1.0);
  surface.SetStrokePattern(std::nullopt);
  surface.SetStrokeColor(*color);
  surface.SetLineWidth(pen.Width);
  surface.SetLineDash(pen.Dash, 0);
  surface.SetLineJoinStyle(0);
  surface.SetLineCapStyle(0);
  surface.SetMiterLimit(10);
  RectanglePath(surface, start, rect);
  surface.StrokePath();
  surface.SetCurrentXForm(core.CanvasMat());
  surface.SetClippingRegion(savedClip);
  surface.SetBlendMode(run.State().BlendMode);
}

}  // namespace

void TPDFAnnotationRenderService::DrawAnnotations(TPDFContentRun& run, int pass) {
  if (!run.IsPage() || (pass != 1 && pass != 2)) return;
  TPDFGenericCanvas& surface = run.Surface();
  if (pass == 1) {
    FPageRun = &run;
    FPageSurface = &surface;
    FPageClip = surface.GetCurrentClipRegion();
  }
  const bool started = FPageRun == &run && FPageSurface == &surface;
  const TPass context{run, started ? FPageClip : surface.GetCurrentClipRegion()};
  if (pass == 2) {
    FPageRun = nullptr;
    FPageSurface = nullptr;
  }

  const TPDFObjectAccess& access = run.Core().Access();
  const auto* annots = PDFCast<TPDFArray>(access.Entry(run.Page(), "Annots"));
  if (annots == nullptr) return;
  const TGDIPlusSettings& settings = run.Core().Settings();
  // Each annotation drawn is a nested run (or counted as one), so the
  // guard's count of runs per page bounds the work of a long array.
  for (TPDFObject* item : annots->Items()) {
    auto* annot = PDFCast<TPDFDictionary>(access.Resolve(item));
    if (annot == nullptr) continue;
    const TBytes subtype = access.Name(access.Entry(annot, "Subtype"));
    if ((subtype == "Highlight") != (pass == 1)) continue;
    const bool shown = IsFormField(access, annot) ? settings.RenderFormFields
                                                  : settings.RenderAnnotations && !settings.RenderFormFieldsOnly;
    if (!shown) continue;
    if ((access.Integer(annot->FindValueByKeyName("F"), 0) & (kFlagHidden | kFlagNoView)) != 0) continue;
    const std::optional<TFour> rect = FourNumbers(access, access.Entry(annot, "Rect"));
    if (!rect) continue;

    TPDFIndRef* ref = nullptr;
    if (TPDFStream* appearance = NormalAppearance(access, annot, ref)) {
      DrawAppearance(context, appearance, ref, *rect);
    } else if (subtype == "Link") {
      DrawLinkBorder(context, annot, *rect);
    } else if (subtype == "Stamp") {
      DrawStamp(context, annot, *rect);
    }
  }
}

}  // namespace quarvel::render
