// TPDFPainter: writes drawing requests (colours, rectangles, lines, lines
// of text) as content stream operators into memory. Graphics and text
// state are kept as pending operator lines, each written once, just before
// the first drawing that needs it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/bytes.h"

namespace quarvel::pdf {

class TPDFFont;

struct TPainterPoint {
  double X = 0;
  double Y = 0;
};

// Single-line text alignment about the x given to DrawWideText.
enum TPainterAlign : uint8_t { paLeft = 0, paCentre = 1, paRight = 2 };

class TPDFPainter {
 public:
  TPDFPainter();

  // Back to a new painter: no font, empty content, every state pending.
  void Clear();
  // The pending lines and the text state as on a new painter.
  void Reset();

  // Decimal places of every number written.
  void SetPrecision(int places) { FPrecNum = places; }
  int Precision() const { return FPrecNum; }

  // A size that is not positive becomes 1; no font selects nothing.
  void SelectFont(const TPDFFont* font, double size);
  const TPDFFont* Font() const { return FSelFont; }
  double TextSize() const { return FTextSize; }

  void SetFillColor(double red, double green, double blue);
  // A complete fill colour operator line ("0.5 g").
  void SetFillColorLine(TBytesView line);
  // A complete stroke colour operator line ("0 0 1 RG").
  void SetLineColorLine(TBytesView line);
  void SetTextColor(double red, double green, double blue);
  void SetTextColor(double cyan, double magenta, double yellow, double black);
  // A complete text colour operator line, as a default appearance gives it.
  void SetTextColorLine(TBytesView line);
  // A tint of a named colour space resource.
  void SetTextColor(TBytesView colourSpace, double tint);

  void SetLineWidth(double width);
  // Both parts at least 0.1 give a dash; anything else a solid line.
  void SetLineDash(double on, double off);
  void SetTextAlign(TPainterAlign align) { FTextAlign = align; }
  TPainterAlign TextAlign() const { return FTextAlign; }

  // The box from (left, top - height) up to top; filled, outlined, both or
  // neither.
  void Rectangle(double left, double top, double width, double height, bool fill, bool outline);
  void DrawLine(double startX, double startY, double endX, double endY);
  // A closed polygon filled with the fill colour.
  void FillPolygon(std::span<const TPainterPoint> points);
  // Rotates the coordinates that follow by angle degrees, then moves them.
  void Rotate(double angle, double xOffset, double yOffset);
  // Appends a line as it is.
  void Add(TBytesView line);

  // One line of text whose baseline starts at (x, y), moved left by its
  // width (right) or half of it (centre) when aligned.
  void DrawWideText(double x, double y, std::u16string_view text);
  // The advance width of text in the selected font and size.
  double WideTextWidth(std::u16string_view text) const;
  // Font box height, ascent and descent at the selected size; 0 without a
  // font.
  double TextHeight() const;
  double TextAscent() const;
  double TextDescent() const;

  // The content so far, ending with a line feed.
  TBytes GetSource() const;

 private:
  void WriteNumber(TBytes& line, double value) const;
  void WritePendingStroke();
  void BeginText();

  TBytes FSource;
  int FPrecNum = 4;
  const TPDFFont* FSelFont = nullptr;
  double FTextSize = 0;

  TBytes FFontLine;
  TBytes FFontColorLine;
  TBytes FFillColorLine;
  TBytes FLineColorLine;
  TBytes FLineWidthLine;
  TBytes FLineDashLine;
  TBytes FFontScalingLine;
  TBytes FFontRiseLine;
  TBytes FFontSpacingLine;

  double FTextScaling = 100;
  double FTextCharSpacing = 0;
  double FTextWordSpacing = 0;
  double FTextRise = 0;
  TPainterAlign FTextAlign = paLeft;
  int32_t FTextMode = 0;

  double FLineWidth = 1.0;
  int32_t FLineCap = 0;
  int32_t FLineJoin = 0;
  double FMiterLimit = 10.0;

  bool FFontChanged = true;
  bool FFontColorChanged = true;
  bool FFillColorChanged = true;
  bool FLineColorChanged = true;
  bool FLineWidthChanged = true;
  bool FLineDashChanged = true;
  bool FFontScalingChanged = true;
  bool FFontSpacingChanged = true;
  bool FFontRiseChanged = true;
  bool FTextModeChanged = true;
};

}  // namespace quarvel::pdf
