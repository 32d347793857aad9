// TPDFContentRun: XObjects (Do) and the shading operator (sh).
#include "render/interp.h"
#include "render/nested_scope.h"

namespace quarvel::render {

using namespace quarvel::pdf;

// Draws named XObjects and shadings from the run's resources. PaintXObject finds the stream, tests
// its optional content and passes images to the image service and forms to RunForm. RunForm
// renders the form's content as a nested run between a save and a restore, with the form's matrix,
// box and transparency group applied in that order. PaintShading has no path and fills the current
// clip instead.
void TPDFContentRun::PaintXObject() {
  const TBytesView operand = PopString();
  if (!FVisible || operand.empty() || operand[0] != '/') return;
  TPDFDictionary* xobjects = ResourceDict("XObject");
  if (xobjects == nullptr) return;
  const TPDFObjectAccess& access = FCore.Access();
  TPDFObject* raw = xobjects->FindValueByKeyName(ContentName(operand));
  // The reference is kept beside the resolved stream and is null when the entry is no reference.
  auto* ref = PDFCast<TPDFIndRef>(raw);
  auto* stream = PDFCast<TPDFStream>(access.Resolve(raw));
  if (stream == nullptr) return;
  TPDFDictionary* dict = stream->GetDictionary();

  if (FCore.UseOptionalContent()) {
    TPDFObject* oc = dict->FindValueByKeyName("OC");
    if (auto* group = PDFCast<TPDFDictionary>(access.Resolve(oc))) {
      const TBytes type = access.Name(access.Entry(group, "Type"));
      // Content is drawn unless a group clearly hides it: an OCG that is not given by reference,
      // an unknown state or another Type leaves this true.
      bool visible = true;
      if (type == "OCG") {
        if (const auto* ocRef = PDFCast<TPDFIndRef>(oc)) visible = FCore.GroupShown(ocRef, true).value_or(true);
      } else if (type == "OCMD") {
        visible = MembershipVisible(group);
      }
      if (!visible) return;
    }
  }

  const TBytes subtype = access.Name(access.Entry(dict, "Subtype"));
  if (subtype == "Form") {
    RunForm(stream, ref);
  } else if (subtype == "Image") {
    FCore.Images().DrawImageXObject(*this, stream, ref);
  }
}

void TPDFContentRun::RunForm(TPDFStream* form, TPDFIndRef* ref) {
  // The entry is held until the whole form, nested content included, is done. A refused entry
  // throws before any state is changed.
  TPDFNestedGuard::TScope scope = FCore.Guard().Enter(form);
  if (!scope.Entered()) throw TPDFRenderError(scope.Message());
  const TPDFObjectAccess& access = FCore.Access();
  TPDFDictionary* dict = form->GetDictionary();

  std::optional<std::vector<double>> box;
  if (auto* array = PDFCast<TPDFArray>(access.Entry(dict, "BBox")); array != nullptr && array->GetCount() >= 4) {
    // One item that is no number discards the box, and the form is then drawn without a clip of
    // its own.
    bool numeric = true;
    for (TPDFObject* item : array->Items()) numeric = numeric && access.Number(item).has_value();
    if (numeric) box = access.Numbers(array);
  }
  const auto matrix = access.ExactNumbers(dict->FindValueByKeyName("Matrix"), 6);

  // Whatever the form does, the caller's matrix, clip and shared state
  // come back.
  const int32_t savedClip = FSurface.GetCurrentClipRegion();
  {
    TPDFNestedScope nested(FCore);
    nested.SetParentResources(FResources);
    // The matrix, clip and group settings made below alter FState and the surface; RestoreState at
    // the end of the block takes them back.
    SaveState();
    if (matrix) {
      const auto& m = *matrix;
      const draw::Matrix product = draw::Multiply(draw::Matrix{m[0], m[1], m[2], m[3], m[4], m[5]}, FCore.CanvasMat());
      // A product that is not finite is dropped, and the form is drawn with the caller's matrix.
      if (product.IsFinite()) nested.SetCanvasMat(product);
    }
    FState.CTM = FCore.CanvasMat();
    FSurface.SetCurrentXForm(FCore.CanvasMat());
    // The box is given in form space, so the matrix must already be in place; the group then
    // begins inside this clip.
    if (box) ClipToFormBox(*box);
    const std::optional<TPDFGroupParams> group = BeginTransparencyGroup(dict);
    // Handed over after the group has begun, so the form's content starts with the plain settings
    // made there.
    nested.HandOver(FState);
    FCore.RenderContent(FSurface, TPDFRunSource{.Stream = form, .Container = ref});
    // The group ends before RestoreState, so it closes under the clip it was begun with.
    if (group) FSurface.EndGroup();
    RestoreState();
  }
  // Sent after the block has closed, so the surface follows the matrix the core holds once the
  // nested scope has ended.
  FSurface.SetCurrentXForm(FCore.CanvasMat());
  FSurface.SetClippingRegion(savedClip);
}

std::optional<TPDFGroupParams> TPDFContentRun::BeginTransparencyGroup(TPDFDictionary* form) {
  const TPDFObjectAccess& access = FCore.Access();
  TPDFDictionary* group = TPDFObjectAccess::DictionaryOf(access.Entry(form, "Group"));
  if (group == nullptr || access.Name(access.Entry(group, "S")) != "Transparency") return std::nullopt;
  // A missing flag, or one that is no boolean, counts as false.
  const auto flag = [&](const char* key) {
    const auto* value = PDFCast<TPDFBoolean>(access.Entry(group, key));
    return value != nullptr && value->AsBoolean();
  };
  // The group as a whole is put down with the blend mode, opacity and soft
  // mask current at Do; inside it painting starts plain.
  TPDFGroupParams params;
  params.Isolated = flag("I");
  params.Knockout = flag("K");
  params.BlendMode = FState.BlendMode;
  params.Alpha = FState.FillAlpha;
  // Must be read before the mask is reset below.
  params.SoftMask = CurrentSoftMask();
  FState.BlendMode = bmNormal;
  // Left at 0.5, the alpha would act on the content and again on the group, giving 0.25.
  FState.FillAlpha = FState.StrokeAlpha = 1.0;
  FState.SoftMask.reset();
  FSurface.SetBlendMode(bmNormal);
  FSurface.SetSoftMask(std::nullopt);
  FSurface.BeginGroup(params);
  return params;
}

void TPDFContentRun::ClipToFormBox(const std::vector<double>& b) {
  FSurface.BeginPath();
  // Corners are transformed singly, so a rotated box clips to its true outline.
  const draw::Point p0 = Device(b[0], b[1]), p1 = Device(b[0], b[3]), p2 = Device(b[2], b[3]), p3 = Device(b[2], b[1]);
  FSurface.MoveTo(p0.x, p0.y);
  FSurface.AddLineToPath(p1.x, p1.y);
  FSurface.AddLineToPath(p2.x, p2.y);
  FSurface.AddLineToPath(p3.x, p3.y);
  FSurface.ClosePath();
  FSurface.SetClippingPath(pfAlternate);
  // Dropped only after the clip has been taken from it. The box was built without EnsurePath, so
  // the path bookkeeping is reset by hand.
  FSurface.NullPath();
  FPathBegun = false;
  FPathSegments = 0;
}

void TPDFContentRun::PaintShading() {
  const TBytes name = ContentName(PopString());
  TKexPattern* pattern = FCore.LookupPattern(FResources, name, FSurface);
  // The graphics state's fill is left alone: the next paint sends it
  // again.
  SendCompositing();
  FSurface.SetFillAlpha(FState.FillAlpha);
  FSurface.SetFillMode(pfWinding);
  FSurface.SetCurrentXForm(FCore.CanvasMat());
  if (pattern == nullptr) {
    // Nothing to paint: a missing shading leaves the page as it is.
    FSurface.SetFillPattern(std::nullopt);
    FSurface.SetFillColor(kColorWhite);
    return;
  }
  // The base here is the current canvas matrix, unlike a pattern fill, which uses the content's
  // base matrix; a cm before sh therefore moves the shading.
  FSurface.SetFillPattern(PatternPaint(pattern, FCore.CanvasMat()));
  if (FVisible) FSurface.FillClippingPath();
}

}  // namespace quarvel::render
