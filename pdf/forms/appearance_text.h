// Text placement inside an appearance box: line breaking, the size that
// fits a text into a box, and the comb and list layouts.
#pragma once

#include <string>
#include <vector>

#include "pdf/forms/appearance_painter.h"

namespace quarvel::pdf {

// The height of one line at the painter's font and size: the font box's
// height, or the size itself when the font box has none.
double LineHeight(const TPDFPainter& painter);

// text broken at CR into paragraphs and each wrapped to width at spaces;
// a word wider than width is broken between characters. Every line holds
// at least one character, so the count never exceeds the text's length
// plus the paragraphs.
std::vector<std::u16string> WrapText(const TPDFPainter& painter, std::u16string_view text,
                                     double width);

// Draws lines left to right from (x, firstBaseline), each one line height
// below the one before; lines whose baseline falls below minBaseline are
// not drawn.
void DrawLines(TPDFPainter& painter, const std::vector<std::u16string>& lines, double x,
               double firstBaseline, double minBaseline);

// The largest size from maxSize down to minSize, in steps of half a point,
// at which text wrapped to width fits height; minSize when none does.
double FitWrappedSize(TPDFPainter& painter, const TPDFFont* font, std::u16string_view text,
                      double width, double height, double maxSize, double minSize);

}  // namespace quarvel::pdf
