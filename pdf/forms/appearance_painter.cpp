/*
 * Turns drawing calls into PDF operators appended to FSource. Colour, line and font setters just
 * rebuild a stored operator line and raise its flag; the drawing methods write the flagged lines,
 * then their own operators, and lower those flags. Filled shapes and filled text share the
 * stream's one non-stroking colour, which is why drawing a shape marks the text colour as pending
 * again. Text drawing also relies on the selected font for widths and character codes.
 */
#include "pdf/forms/appearance_painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "pdf/forms/document_font.h"
#include "pdf/syntax/number_format.h"
#include "pdf/syntax/object.h"

namespace quarvel::pdf {
namespace {

// The finite test comes first because std::clamp does not replace NaN. Colour operands have to lie
// between 0 and 1.
double Unit(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

void AppendInt(TBytes& out, int64_t v) { out += std::to_string(v); }

}  // namespace

TPDFPainter::TPDFPainter() {
  Clear();
  FLineWidth = 1.0;
  FLineCap = 0;
  FLineJoin = 0;
  FMiterLimit = 10.0;
}

void TPDFPainter::Clear() {
  Reset();
  FSelFont = nullptr;
  FSource.clear();
  // With the content emptied, nothing written before still holds, so the first drawings must state
  // everything again.
  FFontChanged = FFontColorChanged = FFillColorChanged = FLineColorChanged = true;
  FLineWidthChanged = FLineDashChanged = FFontScalingChanged = true;
  FFontSpacingChanged = FFontRiseChanged = FTextModeChanged = true;
}

void TPDFPainter::Reset() {
  FFontLine.clear();
  FFontColorLine = "0 0 0 rg";
  FFillColorLine = "1 1 1 rg";
  FLineColorLine = "0 0 0 RG";
  FLineWidthLine = "1 w";
  FLineDashLine = "[] 0 d";
  FFontScalingLine = "100 Tz";
  FFontRiseLine = "0 Ts";
  FFontSpacingLine = "0 Tw 0 Tc";
  FTextScaling = 100;
  FTextCharSpacing = 0;
  FTextWordSpacing = 0;
  FTextRise = 0;
  FTextAlign = paLeft;
  FTextMode = 0;
}

// The trailing space lets the next number or operator follow directly; callers that end a line
// with a number have to remove it.
void TPDFPainter::WriteNumber(TBytes& line, double value) const {
  AppendPDFNumber(line, value, FPrecNum);
  line += ' ';
}

void TPDFPainter::Add(TBytesView line) {
  FSource += line;
  FSource += '\n';
}

void TPDFPainter::SelectFont(const TPDFFont* font, double size) {
  // Written as a negated test so that NaN also becomes 1. DrawWideText divides by this size, so it
  // must not be 0.
  if (!(size > 0) || !std::isfinite(size)) size = 1;
  // Without a font, the earlier font, size and pending line all stay.
  if (font == nullptr) return;
  FSelFont = font;
  FTextSize = size;
  FFontLine.clear();
  AppendPDFName(FFontLine, font->Name());
  FFontLine += ' ';
  WriteNumber(FFontLine, size);
  FFontLine += "Tf";
  FFontChanged = FFontColorChanged = FFillColorChanged = true;
}

void TPDFPainter::SetFillColor(double red, double green, double blue) {
  FFillColorLine.clear();
  for (double v : {red, green, blue}) WriteNumber(FFillColorLine, Unit(v));
  FFillColorLine += "rg";
  // Writing this colour replaces the one that text would use, so the text colour has to be sent
  // again too.
  FFillColorChanged = FFontColorChanged = true;
}

void TPDFPainter::SetFillColorLine(TBytesView line) {
  FFillColorLine.assign(line);
  FFillColorChanged = FFontColorChanged = true;
}

void TPDFPainter::SetLineColorLine(TBytesView line) {
  FLineColorLine.assign(line);
  FLineColorChanged = true;
}

void TPDFPainter::SetTextColor(double red, double green, double blue) {
  FFontColorLine.clear();
  for (double v : {red, green, blue}) WriteNumber(FFontColorLine, Unit(v));
  FFontColorLine += "rg";
  FFontColorChanged = true;
}

void TPDFPainter::SetTextColor(double cyan, double magenta, double yellow, double black) {
  FFontColorLine.clear();
  for (double v : {cyan, magenta, yellow, black}) WriteNumber(FFontColorLine, Unit(v));
  FFontColorLine += "k";
  FFontColorChanged = true;
}

void TPDFPainter::SetTextColorLine(TBytesView line) {
  FFontColorLine.assign(line);
  FFontColorChanged = true;
}

// The colour space and its tint go into one line, so they are written together and in the order
// the operators need.
void TPDFPainter::SetTextColor(TBytesView colourSpace, double tint) {
  FFontColorLine.clear();
  AppendPDFName(FFontColorLine, colourSpace);
  FFontColorLine += " cs ";
  WriteNumber(FFontColorLine, Unit(tint));
  FFontColorLine += "scn";
  FFontColorChanged = true;
}

// Miter limit, width, cap and join share one line and one flag. With the constructor's values, a
// width of -2 gives miter limit 10, width 2, cap 0 and join 0.
void TPDFPainter::SetLineWidth(double width) {
  FLineWidth = std::isfinite(width) ? std::fabs(width) : 1.0;
  FLineWidthLine.clear();
  WriteNumber(FLineWidthLine, FMiterLimit);
  FLineWidthLine += "M ";
  WriteNumber(FLineWidthLine, FLineWidth);
  FLineWidthLine += "w ";
  AppendInt(FLineWidthLine, FLineCap);
  FLineWidthLine += " J ";
  AppendInt(FLineWidthLine, FLineJoin);
  FLineWidthLine += " j";
  FLineWidthChanged = true;
}

void TPDFPainter::SetLineDash(double on, double off) {
  FLineDashLine.clear();
  // NaN fails the comparisons and infinity fails the finite tests, so both end as a solid line.
  if (on >= 0.1 && off >= 0.1 && std::isfinite(on) && std::isfinite(off)) {
    FLineDashLine = "[ ";
    WriteNumber(FLineDashLine, on);
    WriteNumber(FLineDashLine, off);
    FLineDashLine += "] 0 d";
  } else {
    FLineDashLine = "[] 0 d";
  }
  FLineDashChanged = true;
}

// Writes the state that stroking depends on. Used for lines and for text modes that outline
// glyphs.
void TPDFPainter::WritePendingStroke() {
  if (FLineColorChanged) Add(FLineColorLine);
  if (FLineWidthChanged) Add(FLineWidthLine);
  if (FLineDashChanged) Add(FLineDashLine);
  FLineColorChanged = FLineWidthChanged = FLineDashChanged = false;
}

void TPDFPainter::Rectangle(double left, double top, double width, double height, bool fill,
                            bool outline) {
  if (FLineColorChanged) Add(FLineColorLine);
  if (FFillColorChanged) Add(FFillColorLine);
  if (FLineWidthChanged) Add(FLineWidthLine);
  if (FLineDashChanged) Add(FLineDashLine);
  TBytes line;
  // The re operator takes the lower-left corner, so a top of 100 with height 20 is written as y
  // 80.
  for (double v : {left, top - height, width, height}) WriteNumber(line, v);
  line += "re";
  Add(line);
  // B fills and strokes, f fills, S strokes; n ends the path unpainted, so it does not leak into
  // the next drawing.
  Add(fill && outline ? "B" : fill ? "f" : outline ? "S" : "n");
  FFillColorChanged = FLineColorChanged = FLineWidthChanged = FLineDashChanged = false;
  // The fill colour is now the current non-stroking colour, so the next text must set its own
  // again.
  FFontColorChanged = true;
}

void TPDFPainter::DrawLine(double startX, double startY, double endX, double endY) {
  WritePendingStroke();
  TBytes line;
  WriteNumber(line, startX);
  WriteNumber(line, startY);
  line += "m ";
  WriteNumber(line, endX);
  WriteNumber(line, endY);
  line += "l S";
  Add(line);
}

void TPDFPainter::FillPolygon(std::span<const TPainterPoint> points) {
  // Fewer than three points enclose no area.
  if (points.size() < 3) return;
  if (FFillColorChanged) Add(FFillColorLine);
  FFillColorChanged = false;
  FFontColorChanged = true;
  for (size_t i = 0; i < points.size(); ++i) {
    TBytes line;
    WriteNumber(line, points[i].X);
    WriteNumber(line, points[i].Y);
    line += i == 0 ? "m" : "l";
    Add(line);
  }
  // Filling closes an open subpath by itself, so no closing line is needed.
  Add("f");
}

// Builds the matrix cos, sin, -sin, cos plus the offset; 90 degrees gives 0 1 -1 0, a
// counterclockwise quarter turn. The cm operator multiplies into the current matrix, so repeated
// calls add up, and nothing here saves or restores the graphics state.
void TPDFPainter::Rotate(double angle, double xOffset, double yOffset) {
  const double radians = angle * std::numbers::pi / 180.0;
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  TBytes line;
  for (double v : {c, s, -s, c, xOffset, yOffset}) WriteNumber(line, v);
  line.pop_back();
  Add(line);
  Add("cm");
}

// A text that follows another without a state change between them goes
// into the same text object: the closing "ET" is taken back.
void TPDFPainter::BeginText() {
  if (FSource.size() >= 3 && TBytesView(FSource).substr(FSource.size() - 3) == "ET\n") {
    FSource.resize(FSource.size() - 3);
    return;
  }
  Add("BT");
}

// Writes in a fixed order: aligned x, pending state, text object, position, then the string.
// Alignment needs the font and size to be selected beforehand, since without a font the width is
// 0.
void TPDFPainter::DrawWideText(double x, double y, std::u16string_view text) {
  if (FTextAlign != paLeft) {
    // WideTextWidth counts spacing after the last character as well. Five characters with spacing
    // 2 at scaling 100 include 10 of spacing, and taking off 2 leaves the four inner gaps.
    const double w = WideTextWidth(text) - (FTextScaling / 100) * FTextCharSpacing;
    x -= FTextAlign == paCentre ? w / 2 : w;
  }
  if (FTextModeChanged) {
    TBytes line;
    AppendInt(line, FTextMode);
    line += " Tr";
    Add(line);
    // These modes stroke the glyph outlines, so line colour, width and dash must be current.
    if (FTextMode == 1 || FTextMode == 2 || FTextMode == 5 || FTextMode == 6) WritePendingStroke();
    FTextModeChanged = false;
  }
  if (FFontChanged && !FFontLine.empty()) Add(FFontLine);
  if (FFontColorChanged) Add(FFontColorLine);
  if (FFontScalingChanged) Add(FFontScalingLine);
  if (FFontRiseChanged) Add(FFontRiseLine);
  if (FFontSpacingChanged) Add(FFontSpacingLine);
  // Has to follow the state lines: any of them written just now means the content no longer ends
  // in ET, and a new text object opens.
  BeginText();

  // Tm sets an absolute position, so a text merged into the previous text object does not start
  // where that one ended.
  TBytes line = "1 0 0 1 ";
  WriteNumber(line, x);
  WriteNumber(line, y);
  line += "Tm";
  Add(line);

  std::u16string copy(text);
  // A font without Unicode codes gets the no-break space as a plain space.
  if (FSelFont == nullptr || !FSelFont->IsUnicodeFont()) {
    std::replace(copy.begin(), copy.end(), u'\u00A0', u' ');
  }
  const TBytes codes = FSelFont != nullptr ? FSelFont->GetCharacterCodes(copy) : TBytes();
  TBytes escaped;
  AppendEscapedStringBytes(escaped, codes);
  if (FTextWordSpacing == 0) {
    Add("(" + escaped + ")Tj");
  } else {
    // Two-byte codes get the word spacing as an adjustment after each
    // space; one-byte codes have no such pair.
    const auto adjust =
        static_cast<int64_t>(std::nearbyint(-(FTextWordSpacing * 1000 / FTextSize)));
    // TJ subtracts its numbers in thousandths of the text size, so spacing 2 at size 10 gives an
    // adjustment of -200, which widens the gap by 2.
    TBytes spaced;
    for (size_t i = 0; i < escaped.size(); ++i) {
      spaced += escaped[i];
      if (escaped[i] == '\0' && i + 1 < escaped.size() && escaped[i + 1] == ' ') {
        spaced += ' ';
        ++i;
        // Closes the string after the space, places the number and opens the next string; the
        // outer brackets added below complete the array.
        spaced += ")" + std::to_string(adjust) + "(";
      }
    }
    Add("[(" + spaced + ")]TJ");
  }
  Add("ET");
  FFontChanged = FFontColorChanged = FFontScalingChanged = FFontRiseChanged = false;
  FFontSpacingChanged = false;
}

// Character widths are in thousandths of the size: 1500 units at size 12 make 18, and scaling 50
// halves that to 9. Character spacing counts once per UTF-16 unit.
double TPDFPainter::WideTextWidth(std::u16string_view text) const {
  if (FSelFont == nullptr) return 0;
  double units = 0;
  int words = 1;
  for (const char16_t u : text) {
    units += FSelFont->CharWidth(u);
    if (u == u' ') ++words;
  }
  double width = units * FTextSize / 1000 + FTextCharSpacing * static_cast<double>(text.size());
  // words starts at 1, so words - 1 is the number of spaces.
  if (FTextWordSpacing != 0) width += FTextWordSpacing * (words - 1);
  return width * FTextScaling / 100;
}

double TPDFPainter::TextHeight() const {
  if (FSelFont == nullptr) return 0;
  const TPDFFontBound& b = FSelFont->Bound();
  // A box from -200 to 900 at size 10 is 11 high.
  return (static_cast<double>(b.Top) - b.Bottom) * FTextSize / 1000;
}

double TPDFPainter::TextAscent() const {
  return FSelFont != nullptr ? FSelFont->Ascent() * FTextSize / 1000 : 0;
}

double TPDFPainter::TextDescent() const {
  return FSelFont != nullptr ? FSelFont->Descent() * FTextSize / 1000 : 0;
}

// Returns a copy, so drawing can go on afterwards. Empty content becomes a single line feed.
TBytes TPDFPainter::GetSource() const {
  TBytes out = FSource;
  if (out.empty() || out.back() != '\n') out += '\n';
  return out;
}

}  // namespace quarvel::pdf
