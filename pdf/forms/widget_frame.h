// What a widget's appearance is drawn with besides its text: size and
// rotation, quadding and flags, the default appearance, the border and
// background from MK and BS; and the drawing of border and background.
#pragma once

#include <optional>

#include "pdf/forms/appearance_painter.h"
#include "pdf/forms/default_appearance.h"
#include "pdf/forms/field.h"

namespace quarvel::pdf {

// Ff bits as values.
inline constexpr uint32_t kFlagMultiline = 1u << 12;
inline constexpr uint32_t kFlagPassword = 1u << 13;
inline constexpr uint32_t kFlagFileSelect = 1u << 20;
inline constexpr uint32_t kFlagComb = 1u << 24;
inline constexpr uint32_t kFlagCombo = 1u << 17;

// A colour from MK BC or BG as operator lines for fills and strokes.
struct TFrameColour {
  TBytes FillLine;
  TBytes StrokeLine;
  // Its components, and whether they are RGB or CMYK (for bevels).
  std::vector<double> Components;
  bool Separation = false;
};

struct TWidgetFrame {
  double W = 0;  // the widget's Rect
  double H = 0;
  int Rotation = 0;      // 0, 90, 180 or 270
  double BoxW = 0;       // the layout box: W x H, swapped when rotated a quarter
  double BoxH = 0;
  int Quadding = 0;
  uint32_t Flags = 0;    // only the bits defined for the field's kind
  TDefaultAppearance DA;
  std::optional<TFrameColour> Border;
  std::optional<TFrameColour> Background;
  double BorderWidth = 1;  // b, drawn
  double Inset = 1;        // r, where text goes
  char Style = 'S';
  double DashOn = 3;
  double DashOff = 3;
  int64_t MaxLen = 0;
};

// The field's DA, inherited, else the form's; empty when neither has one.
TBytes DefaultAppearanceText(TPDFField& field);

// Reads the frame of field's widget; MK is read from mk.
TWidgetFrame ReadWidgetFrame(TPDFField& field, TPDFDictionary* mk);

// The rotation of the content about the widget box, then the background
// and border in the layout box; combCells > 0 draws comb dividers.
void DrawWidgetFrame(TPDFPainter& painter, const TWidgetFrame& frame, int64_t combCells);

}  // namespace quarvel::pdf
