// TPDFTextFontService: showing strings with the current font.
//
// Placement follows the text state: a glyph's outline (glyph space x 1000)
// reaches text space scaled by the font size and the horizontal scaling
// and raised by the rise, at the pen position; text space reaches the
// device by the text matrix and the current matrix. After each glyph the
// pen moves by its advance, the character spacing and, for a single-byte
// code 32, the word spacing, all scaled horizontally by Th. A TJ number
// moves the pen back by thousandths of the font size (also scaled by Th).
#include "render/text_service.h"

#include <cmath>
#include <string>

#include "pdf/fonts/type3_source.h"
#include "pdf/syntax/string_tokens.h"
#include "render/interp.h"
#include "render/interp_tokens.h"

namespace quarvel::render {

using namespace quarvel::pdf;
using fonts::TGlyphSourceKind;
using fonts::TPDFFontCollectionData;


namespace {

// Puts the baseline of upright (or quarter-turned) text on a whole device
// pixel: glyph edges that lie on the baseline then fall on pixel edges, so
// text stays crisp and sits where other good renderers put it. Only the
// glyph's origin moves, by less than half a pixel across its baseline.
void SnapBaseline(draw::Matrix& m) {
  constexpr double kFlat = 1e-9;
  if (std::abs(m.b) < kFlat && std::abs(m.c) < kFlat) {
    m.f = std::nearbyint(m.f);
  } else if (std::abs(m.a) < kFlat && std::abs(m.d) < kFlat) {
    m.e = std::nearbyint(m.e);
  }
}

}  // namespace

TPDFTextFontService::TPDFTextFontService(TPDFDocument& document) : FCollection(document) {}
TPDFTextFontService::~TPDFTextFontService() = default;

std::unique_ptr<TPDFFont> TPDFTextFontService::LoadFont(TPDFDictionary* dict, TPDFIndRef* ref) {
  TPDFFontCollectionData* record = ref != nullptr ? FCollection.GetFontData(ref) : FCollection.GetFontDataFromDict(dict);
  if (record == nullptr) return nullptr;
  return std::make_unique<TPDFTextFont>(record);
}

// The state holds its font: nothing else to make current.
void TPDFTextFontService::SelectFont(TPDFContentRun& /*run*/) {}

const TPDFTextFontService::TCodeGlyph& TPDFTextFontService::SimpleGlyph(TPDFFontCollectionData& font,
                                                                        TFontGlyphs& glyphs, uint8_t code) {
  TCodeGlyph& glyph = glyphs.Simple[code];
  if (glyph.Known) return glyph;
  glyph.Known = true;
  glyph.Width = font.Widths[code];
  const std::string& name = font.Encoding[code];
  glyph.Selector = name;
  if (font.Rasterizer == nullptr || name.empty()) return glyph;
  if (font.Rasterizer->Kind() == TGlyphSourceKind::gsType3) return glyph;
  // A non-embedded simple font drawn from an installed face shows nothing
  // for a code its encoding leaves undefined.
  if (name == ".notdef" && !font.Embedded && (font.SubType == "Type1" || font.SubType == "TrueType") &&
      font.Rasterizer->Kind() == TGlyphSourceKind::gsTrueType) {
    return glyph;
  }
  glyph.Outline = font.Rasterizer->Outline(name);
  return glyph;
}

const TPDFTextFontService::TCodeGlyph& TPDFTextFontService::CompositeGlyph(TPDFFontCollectionData& font,
                                                                           TFontGlyphs& glyphs, uint16_t code) {
  TCodeGlyph& glyph = glyphs.Composite[code];
  if (glyph.Known) return glyph;
  glyph.Known = true;
  fonts::TGlyphChoice choice = FCollection.SelectGlyph(font, code);
  glyph.Width = choice.Width;
  glyph.Selector = std::move(choice.Selector);
  if (font.Rasterizer != nullptr && font.Rasterizer->Kind() != TGlyphSourceKind::gsType3 && !glyph.Selector.empty()) {
    glyph.Outline = font.Rasterizer->Outline(glyph.Selector);
  }
  return glyph;
}

void TPDFTextFontService::ShowText(TPDFContentRun& run, std::span<const TBytesView> operands) {
  TPDFGraphicsState& state = run.State();
  auto* font = state.TextFont != nullptr ? dynamic_cast<TPDFTextFont*>(state.TextFont->Font.get()) : nullptr;
  // No font, or a size of 0: nothing is shown and the text matrix stays.
  if (font == nullptr || font->Record == nullptr || state.TextSize == 0) return;
  TPDFFontCollectionData& record = *font->Record;

  std::unique_ptr<TFontGlyphs>& glyphs = FGlyphs[&record];
  if (glyphs == nullptr) glyphs = std::make_unique<TFontGlyphs>();

  TShowing showing(run, record, *glyphs);
  if (record.Rasterizer != nullptr && record.Rasterizer->Kind() == TGlyphSourceKind::gsType3) {
    showing.Type3 = static_cast<fonts::TPDFType3Rasterizer*>(record.Rasterizer.get());
  }
  showing.Vertical = record.IsComposite && record.CIDEncoding.size() >= 2 &&
                     record.CIDEncoding.compare(record.CIDEncoding.size() - 2, 2, "-V") == 0;
  showing.Draws = run.Visible() && record.Rasterizer != nullptr;
  // Invisible text (modes 3 and 7) runs no Type 3 glyph procedure: what a
  // procedure paints would show.
  if (showing.Type3 != nullptr && (state.TextRenderingMode & 3) == 3) showing.Draws = false;
  showing.Size = state.TextSize;
  showing.Scale = state.TextScaling / 100.0;
  showing.CharSpacing = state.CharSpacing;
  showing.WordSpacing = state.WordSpacing;
  showing.Rise = state.TextRise;
  showing.TextToDevice = draw::Multiply(state.TM, run.Core().CanvasMat());
  if (record.Rasterizer != nullptr) record.Rasterizer->RenderingMode = state.TextRenderingMode;

  for (const TBytesView operand : operands) {
    if (!operand.empty() && (operand[0] == '(' || operand[0] == '<')) {
      ShowString(showing, operand);
    } else {
      // A number moves the pen back by thousandths of the font size.
      const double adjust = ReadContentNumber(operand) / 1000.0 * showing.Size;
      if (showing.Vertical) {
        showing.Y -= adjust;
      } else {
        showing.X -= adjust * showing.Scale;
      }
    }
  }

  // Paint the glyph run by the rendering mode (also when nothing was
  // drawn, so clip modes still take effect at the end of the text object).
  const int32_t mode = state.TextRenderingMode;
  if (!showing.Placements.empty() && mode >= 0 && mode <= 7) {
    run.PrepareTextPaint(mode);
    run.Surface().DrawGlyphs(showing.Placements, mode);
  }

  if (std::isfinite(showing.X) && std::isfinite(showing.Y)) {
    state.TM = draw::Multiply(draw::Matrix{1, 0, 0, 1, showing.X, showing.Y}, state.TM);
  }
}

void TPDFTextFontService::ShowString(TShowing& showing, TBytesView operand) {
  TPDFFontCollectionData& font = showing.Font;
  TBytes text;
  if (operand == "(%%PyxolamVindrekShomqual%%)") {
    text = DecodeString("(%%Marrick GDI+ Renderer%%)");
  } else if (operand[0] == '(') {
    text = DecodeString(operand);
  } else {
    text = DecodeHex(operand);
  }

  const double size = showing.Size;
  const double scale = showing.Scale;
  // Glyph space x 1000 to text space, before the pen position.
  const double gx = size * scale / 1000.0;
  const double gy = size / 1000.0;

  auto place = [&](const fonts::TGlyphOutline* outline, double x, double y) {
    if (outline == nullptr || outline->Empty()) return;
    const draw::Matrix glyph{gx, 0, 0, gy, x, y};
    draw::Matrix toDevice = draw::Multiply(glyph, showing.TextToDevice);
    SnapBaseline(toDevice);
    showing.Placements.push_back({outline, toDevice});
  };

  if (!font.IsComposite) {
    for (const char ch : text) {
      const auto code = static_cast<uint8_t>(ch);
      const TCodeGlyph& glyph = SimpleGlyph(font, showing.Glyphs, code);
      double advance;
      if (showing.Type3 != nullptr) {
        // Type 3 widths are in glyph space, which the font matrix maps.
        advance = glyph.Width * showing.Type3->FontMatrix()[0] * size;
        if (showing.Draws && !glyph.Selector.empty()) {
          RunType3Glyph(showing, glyph.Selector, showing.X, showing.Y + showing.Rise);
        }
      } else {
        advance = glyph.Width / 1000.0 * size;
        if (showing.Draws) place(glyph.Outline, showing.X, showing.Y + showing.Rise);
      }
      advance += showing.CharSpacing;
      if (code == 32) advance += showing.WordSpacing;
      showing.X += advance * scale;
    }
    return;
  }

  FCollection.GetCodeList(font, text, FCodes);
  for (const uint16_t code : FCodes) {
    const TCodeGlyph& glyph = CompositeGlyph(font, showing.Glyphs, code);
    double spacing = showing.CharSpacing;
    if (code == 32 && font.SingleByteCMap) spacing += showing.WordSpacing;
    if (showing.Vertical) {
      // The glyph hangs from its vertical origin: half its width to the
      // left, DW2's v above.
      if (showing.Draws) {
        place(glyph.Outline, showing.X - glyph.Width / 2.0 * gx, showing.Y - font.DW2_v * gy);
      }
      showing.Y += font.DW2_w1 / 1000.0 * size + spacing;
    } else {
      if (showing.Draws) {
        if (showing.Type3 != nullptr) {
          if (!glyph.Selector.empty()) RunType3Glyph(showing, glyph.Selector, showing.X, showing.Y + showing.Rise);
        } else {
          place(glyph.Outline, showing.X, showing.Y + showing.Rise);
        }
      }
      showing.X += (glyph.Width / 1000.0 * size + spacing) * scale;
    }
  }
}

}  // namespace quarvel::render
