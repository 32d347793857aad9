// TPDFTextFontService: text showing. Fonts are analysed by the document's
// font cache (the fonts layer); showing turns each code of a string into a
// glyph and an advance, places the glyphs by the text state, draws the
// outlines of one showing operator as one glyph run, runs the glyph
// procedures of Type 3 fonts as nested content, and moves the text matrix.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "pdf/fonts/font_collection.h"
#include "render/font_service.h"
#include "render/surface_canvas.h"

namespace quarvel::pdf {
class TPDFDocument;
}
namespace quarvel::pdf::fonts {
class TPDFType3Rasterizer;
}

namespace quarvel::render {

class TPDFContentRun;

// The service's font: the analysed record (owned by the font cache).
class TPDFTextFont final : public TPDFFont {
 public:
  explicit TPDFTextFont(pdf::fonts::TPDFFontCollectionData* record) : Record(record) {}
  pdf::fonts::TPDFFontCollectionData* Record;
};

class TPDFTextFontService final : public TPDFFontService {
 public:
  explicit TPDFTextFontService(pdf::TPDFDocument& document);
  ~TPDFTextFontService() override;

  std::unique_ptr<TPDFFont> LoadFont(pdf::TPDFDictionary* dict, pdf::TPDFIndRef* ref) override;
  void SelectFont(TPDFContentRun& run) override;
  void ShowText(TPDFContentRun& run, std::span<const pdf::TBytesView> operands) override;

  pdf::fonts::TPDFFontCollection& Collection() { return FCollection; }

 private:
  // What one code of a font gives, found once per font and code.
  struct TCodeGlyph {
    const pdf::fonts::TGlyphOutline* Outline = nullptr;
    double Width = 0;  // composite fonts: thousandths of text space
    std::string Selector;  // Type 3: the glyph procedure's name
    bool Known = false;
  };
  struct TFontGlyphs {
    std::array<TCodeGlyph, 256> Simple;
    std::unordered_map<uint16_t, TCodeGlyph> Composite;
  };
  // One showing operator's working values.
  struct TShowing {
    TShowing(TPDFContentRun& run, pdf::fonts::TPDFFontCollectionData& font, TFontGlyphs& glyphs)
        : Run(run), Font(font), Glyphs(glyphs) {}
    TPDFContentRun& Run;
    pdf::fonts::TPDFFontCollectionData& Font;
    TFontGlyphs& Glyphs;
    pdf::fonts::TPDFType3Rasterizer* Type3 = nullptr;
    bool Vertical = false;
    bool Draws = false;  // visible, and the font has a glyph source
    double Size = 0;     // Tfs
    double Scale = 1;    // Th / 100
    double CharSpacing = 0;
    double WordSpacing = 0;
    double Rise = 0;
    // Text space to device: TM x CTM.
    draw::Matrix TextToDevice;
    // The pen, in text space, from the text matrix's origin.
    double X = 0;
    double Y = 0;
    std::vector<TPDFGlyphPlacement> Placements;
  };

  const TCodeGlyph& SimpleGlyph(pdf::fonts::TPDFFontCollectionData& font, TFontGlyphs& glyphs, uint8_t code);
  const TCodeGlyph& CompositeGlyph(pdf::fonts::TPDFFontCollectionData& font, TFontGlyphs& glyphs, uint16_t code);
  void ShowString(TShowing& showing, pdf::TBytesView operand);
  void RunType3Glyph(TShowing& showing, const std::string& name, double x, double y);

  pdf::fonts::TPDFFontCollection FCollection;
  std::unordered_map<const pdf::fonts::TPDFFontCollectionData*, std::unique_ptr<TFontGlyphs>> FGlyphs;
  std::vector<uint16_t> FCodes;
};

}  // namespace quarvel::render
