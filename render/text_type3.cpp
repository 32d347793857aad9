// TPDFTextFontService: Type 3 glyphs. A glyph's procedure runs as nested
// content under the nesting guard, with the glyph's matrix (font matrix,
// then the glyph's place in text space) as its current matrix, from the
// showing run's graphics state; the caller's matrix and clip come back.
#include "pdf/fonts/type3_source.h"
#include "render/interp.h"
#include "render/interp_tokens.h"
#include "render/nested_scope.h"
#include "render/text_service.h"

namespace quarvel::render {

using namespace quarvel::pdf;

namespace {

// Whether a glyph procedure declares itself uncoloured: its first operator
// is d1 (a shape, painted as a stencil in the text's fill paint).
bool Uncoloured(TBytesView procedure) {
  TPDFContentTokenizer tokens(procedure.substr(0, 512));
  TBytesView token;
  while (tokens.Next(token)) {
    const char c = token[0];
    if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') continue;
    return token == "d1";
  }
  return false;
}

}  // namespace

void TPDFTextFontService::RunType3Glyph(TShowing& showing, const std::string& name, double x, double y) {
  fonts::TPDFType3Rasterizer& font = *showing.Type3;
  const TBytes* procedure = font.GetCharProc(name);
  if (procedure == nullptr || procedure->empty()) return;

  TPDFContentRun& run = showing.Run;
  TPDFRendererCore& core = run.Core();
  TPDFNestedGuard::TScope scope = core.Guard().Enter(procedure);
  if (!scope.Entered()) throw TPDFRenderError(scope.Message());

  const auto& fm = font.FontMatrix();
  const draw::Matrix glyphToText = draw::Multiply(draw::Matrix{fm[0], fm[1], fm[2], fm[3], fm[4], fm[5]},
                                                  draw::Matrix{showing.Size * showing.Scale, 0, 0, showing.Size, x, y});
  const draw::Matrix glyphToDevice = draw::Multiply(glyphToText, showing.TextToDevice);
  if (!glyphToDevice.IsFinite()) return;

  TPDFGenericCanvas& surface = run.Surface();
  const int32_t savedClip = surface.GetCurrentClipRegion();
  {
    TPDFNestedScope nested(core);
    nested.SetParentResources(run.Resources());
    nested.SetCanvasMat(glyphToDevice);
    TPDFGraphicsState state = run.State();
    state.CTM = glyphToDevice;
    if (Uncoloured(*procedure)) {
      // Everything an uncoloured glyph paints, strokes included, takes the
      // text's fill paint.
      state.StrokeColor = state.FillColor;
      state.StrokeColorSpace = state.FillColorSpace;
      state.StrokePattern = state.FillPattern;
      state.StrokePatternBase = state.FillPatternBase;
      state.StrokeAlpha = state.FillAlpha;
    }
    nested.HandOver(state);
    surface.SetCurrentXForm(glyphToDevice);
    core.RenderContent(surface, TPDFRunSource{.Dict = font.Dict(), .Text = procedure});
  }
  surface.SetCurrentXForm(core.CanvasMat());
  surface.SetClippingRegion(savedClip);
}

}  // namespace quarvel::render
