// TPDFContentRun: the graphics state operators q, Q, cm, d and gs.
#include <algorithm>
#include <cmath>
#include <optional>

#include "base/limits.h"
#include "render/interp.h"

namespace quarvel::render {

using namespace quarvel::pdf;

namespace {

// Keeps the graphics state in step between FState, the core's canvas matrix and the surface. A
// save pushes a copy of FState, and a restore takes it back and sends matrix, clip and font again.
// Dash, alpha, blend mode and soft mask change FState alone and reach the surface when a paint
// sends them. A soft mask is recorded when it is set and rendered when CurrentSoftMask is first
// asked for it.
int32_t RoundedInt(double value) { return static_cast<int32_t>(std::clamp(std::nearbyint(value), -1e9, 1e9)); }

// Names are matched exactly, case included. An unknown name gives nullopt, so that the callers can
// keep the current mode.
std::optional<TPDFBlendMode> BlendModeOf(TBytesView name) {
  static constexpr std::pair<std::string_view, TPDFBlendMode> kModes[] = {
      {"Normal", bmNormal},         {"Compatible", bmNormal},   {"Multiply", bmMultiply},
      {"Screen", bmScreen},         {"Overlay", bmOverlay},     {"Darken", bmDarken},
      {"Lighten", bmLighten},       {"ColorDodge", bmColorDodge}, {"ColorBurn", bmColorBurn},
      {"HardLight", bmHardLight},   {"SoftLight", bmSoftLight}, {"Difference", bmDifference},
      {"Exclusion", bmExclusion},   {"Hue", bmHue},             {"Saturation", bmSaturation},
      {"Color", bmColor},           {"Luminosity", bmLuminosity},
  };
  for (const auto& [text, mode] : kModes) {
    if (text == name) return mode;
  }
  return std::nullopt;
}

}  // namespace

void TPDFContentRun::SaveState() {
  // At the depth limit a save is counted instead of pushed. RestoreState counts these off first,
  // so the matching Q does not pop a state that belongs to an outer q.
  if (static_cast<int>(FStates.size()) >= limits::kMaxGraphicsStateDepth) {
    ++FIgnoredSaves;
    return;
  }
  // Clipping operators change the surface without touching FState, so the handle is fetched just
  // before the copy is made.
  FState.ClipRegion = FSurface.GetCurrentClipRegion();
  FStates.push_back(FState);
}

void TPDFContentRun::RestoreState() {
  if (FIgnoredSaves > 0) {
    --FIgnoredSaves;
    return;
  }
  // With nothing saved, FState stays and its own matrix, clip handle and font are applied again
  // below.
  if (!FStates.empty()) {
    FState = std::move(FStates.back());
    FStates.pop_back();
  }
  // The core gets the matrix first because the next line reads it back from there.
  FCore.SetCanvasMat(FState.CTM);
  FSurface.SetCurrentXForm(FCore.CanvasMat());
  FSurface.SetClippingRegion(FState.ClipRegion);
  FCore.Fonts().SelectFont(*this);
}

draw::Matrix TPDFContentRun::PopMatrix() {
  draw::Matrix m;
  // Operands were pushed from a to f, so f is on top.
  m.f = PopNumber();
  m.e = PopNumber();
  m.d = PopNumber();
  m.c = PopNumber();
  m.b = PopNumber();
  m.a = PopNumber();
  return m;
}

void TPDFContentRun::ConcatMatrix() {
  const draw::Matrix m = PopMatrix();
  // The new matrix stands on the left and so applies before the existing one. With a canvas matrix
  // that shifts x by 100, "2 0 0 2 0 0 cm" takes x = 10 to 20 and then to 120.
  const draw::Matrix product = draw::Multiply(m, FCore.CanvasMat());
  // A product that overflows would only poison every later coordinate.
  if (!product.IsFinite()) return;
  // The three copies change together: painting reads the core's matrix, and RestoreState reads the
  // one in FState.
  FCore.SetCanvasMat(product);
  FState.CTM = product;
  FSurface.SetCurrentXForm(product);
}

void TPDFContentRun::SetDash() {
  FState.DashPhase = PopNumber();
  // The phase is already popped, so the array is now the top of the stack. For "[3 5] 1 d" two
  // operands remain and are read in written order. The minimum keeps the start index from going
  // below zero.
  const size_t count = std::min(FArrayCount, FOperands.size());
  FState.DashArray.clear();
  for (size_t i = FOperands.size() - count; i < FOperands.size(); ++i) {
    FState.DashArray.push_back(ReadContentNumber(FOperands[i]));
  }
  FOperands.resize(FOperands.size() - count);
  // A count left standing would be applied to the operands of a later d or TJ.
  FArrayCount = 0;
}

void TPDFContentRun::SetExtGState() {
  const TBytesView operand = PopString();
  TPDFDictionary* states = ResourceDict("ExtGState");
  if (states == nullptr) return;
  const TPDFObjectAccess& access = FCore.Access();
  TPDFDictionary* gs = PDFCast<TPDFDictionary>(access.Entry(states, ContentName(operand)));
  if (gs == nullptr) return;
  // A dictionary without Type is accepted, but one with another Type is ignored as a whole.
  if (gs->FindValueByKeyName("Type") != nullptr && access.Name(access.Entry(gs, "Type")) != "ExtGState") return;

  if (const auto v = access.Number(gs->FindValueByKeyName("LW"))) FState.LineWidth = *v;
  if (const auto v = access.Number(gs->FindValueByKeyName("LC"))) FState.LineCap = RoundedInt(*v);
  if (const auto v = access.Number(gs->FindValueByKeyName("LJ"))) FState.LineJoin = RoundedInt(*v);
  if (const auto v = access.Number(gs->FindValueByKeyName("ML"))) FState.MiterLimit = *v;
  // The first item must be an indirect reference and is not resolved, because the font is looked
  // up by the reference itself.
  if (const auto* font = PDFCast<TPDFArray>(access.Entry(gs, "Font")); font != nullptr && font->GetCount() == 2) {
    auto* ref = PDFCast<TPDFIndRef>(font->GetItem(0));
    const auto size = access.Number(font->GetItem(1));
    if (ref != nullptr && size) {
      FState.TextFont = FCore.FontByReference(ref);
      FState.TextSize = *size;
    }
  }
  if (const auto* dash = PDFCast<TPDFArray>(access.Entry(gs, "D")); dash != nullptr && dash->GetCount() >= 2) {
    // If the first item is no array, both dash pattern and phase stay unchanged; a phase that is
    // no number becomes 0.
    if (PDFCast<TPDFArray>(access.Resolve(dash->GetItem(0))) != nullptr) {
      FState.DashArray = access.Numbers(dash->GetItem(0));
      FState.DashPhase = access.Number(dash->GetItem(1)).value_or(0);
    }
  }
  if (TPDFObject* mask = access.Entry(gs, "SMask")) SetSoftMask(mask);
  if (const auto* ais = PDFCast<TPDFBoolean>(access.Entry(gs, "AIS"))) FState.AlphaIsShape = ais->AsBoolean();
  // Line, font, dash and mask entries have taken effect by now. With Knockout set, alpha and blend
  // mode keep their current values.
  if (FState.Knockout) return;
  if (const auto v = access.Number(gs->FindValueByKeyName("CA"))) FState.StrokeAlpha = std::clamp(*v, 0.0, 1.0);
  if (const auto v = access.Number(gs->FindValueByKeyName("ca"))) FState.FillAlpha = std::clamp(*v, 0.0, 1.0);
  if (TPDFObject* blend = access.Entry(gs, "BM")) {
    // An array lists modes in order of preference; the first known one is
    // taken.
    if (auto* list = PDFCast<TPDFArray>(blend)) {
      for (TPDFObject* item : list->Items()) {
        // Unknown names are passed over, and if the list holds no known one the current mode
        // stays.
        if (const auto mode = BlendModeOf(access.Name(item))) {
          FState.BlendMode = *mode;
          break;
        }
      }
    } else if (const auto mode = BlendModeOf(access.Name(blend))) {
      FState.BlendMode = *mode;
    }
  }
}

void TPDFContentRun::SetSoftMask(TPDFObject* mask) {
  const TPDFObjectAccess& access = FCore.Access();
  TPDFDictionary* dict = TPDFObjectAccess::DictionaryOf(access.Resolve(mask));
  if (dict == nullptr) {
    // None, or anything that is no mask, leaves painting unmasked.
    FState.SoftMask.reset();
    return;
  }
  const std::optional<draw::Rect> area = FSurface.ClipBounds();
  auto state = std::make_shared<TPDFSoftMaskState>();
  state->Dict = dict;
  // Matrices and resources are captured now, since the mask is rendered later and a cm in between
  // must not move it.
  state->CTM = FCore.CanvasMat();
  state->StartMatrix = FBaseMatrix;
  state->Resources = FResources;
  if (area) {
    // The edges are rounded outwards so that partly covered pixels are included: x 10.3 with width
    // 5.2 spans 10.3 to 15.5 and becomes 10 to 16, a width of 6.
    const double x0 = std::floor(area->x), y0 = std::floor(area->y);
    const double x1 = std::ceil(area->x + area->width), y1 = std::ceil(area->y + area->height);
    // An empty, non-finite or oversized area leaves position and size at the defaults of the mask
    // state.
    if (x1 > x0 && y1 > y0 && std::isfinite(x0) && std::isfinite(y0) && x1 - x0 <= limits::kMaxBitmapSide &&
        y1 - y0 <= limits::kMaxBitmapSide) {
      state->X = static_cast<int32_t>(x0);
      state->Y = static_cast<int32_t>(y0);
      state->Width = static_cast<int32_t>(x1 - x0);
      state->Height = static_cast<int32_t>(y1 - y0);
    }
  }
  FState.SoftMask = std::move(state);
}

std::optional<TPDFSoftMask> TPDFContentRun::CurrentSoftMask() {
  TPDFSoftMaskState* state = FState.SoftMask.get();
  if (state == nullptr) return std::nullopt;
  if (!state->Built) {
    // Set before rendering, so a mask that throws or yields no coverage is not rendered again at
    // the next paint.
    state->Built = true;
    FCore.RenderSoftMask(*state);
  }
  // A mask without a usable group masks nothing.
  if (state->Coverage == nullptr) return std::nullopt;
  TPDFSoftMask mask;
  // The pointer is borrowed and is valid only while something still holds the shared mask state.
  mask.Coverage = state->Coverage.get();
  mask.X = state->X;
  mask.Y = state->Y;
  mask.Outside = state->Outside;
  return mask;
}

// Q and gs leave blend mode and mask in FState, so the paint paths call this before they draw.
void TPDFContentRun::SendCompositing() {
  FSurface.SetBlendMode(FState.BlendMode);
  FSurface.SetSoftMask(CurrentSoftMask());
}

void TPDFContentRun::PrepareImagePaint() {
  SendCompositing();
  FSurface.SetFillAlpha(FState.FillAlpha);
}

}  // namespace quarvel::render
