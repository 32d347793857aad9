// TPDFGlyphSource: what a font record knows of its glyph source. The font
// programs themselves (outlines, drawing) live with the renderer, above this
// layer; a record only owns its source and destroys it with itself.
#pragma once

namespace quarvel::pdf::fonts {

class TPDFGlyphSource {
 public:
  virtual ~TPDFGlyphSource() = default;

  // The text rendering mode the next glyphs are drawn in (0-7); the
  // interpreter sets it before each glyph.
  int RenderingMode = 0;
};

}  // namespace quarvel::pdf::fonts
