/*
 * Turns the scattered entries of a form field and its widget into one plain TWidgetFrame, then
 * paints border and background from that struct alone. ReadWidgetFrame settles defaults and
 * out-of-range values, so DrawWidgetFrame can take the numbers as they come. Drawing starts with
 * the rotation, because the later coordinates are in the layout box of BoxW by BoxH with its
 * origin at the lower left. Colours travel as ready operator lines, with the raw components kept
 * beside them for shading a bevel.
 */
#include "pdf/forms/widget_frame.h"

#include <cmath>

#include "base/limits.h"
#include "pdf/forms/form.h"
#include "pdf/syntax/array.h"
#include "pdf/syntax/number_format.h"

namespace quarvel::pdf {
namespace {

// Ff bits that mean something for each kind of field; the others are
// ignored.
constexpr uint32_t Bits(std::initializer_list<int> numbers) {
  // Bit numbers count from 1, so 13 becomes 1 << 12, the value of kFlagMultiline; numbers must
  // stay within 1 to 32.
  uint32_t mask = 0;
  for (int n : numbers) mask |= 1u << (n - 1);
  return mask;
}
constexpr uint32_t kTextBits = Bits({13, 14, 21, 23, 24, 25, 28});
constexpr uint32_t kButtonBits = Bits({16, 17, 26});
constexpr uint32_t kChoiceBits = Bits({18, 19, 20, 22, 23, 27});

uint32_t KindBits(TPDFFieldType type) {
  switch (type) {
    case ftText:
      return kTextBits;
    case ftPushButton:
    case ftCheckbox:
    case ftRadioButton:
      return kButtonBits;
    case ftChoice:
      return kChoiceBits;
    default:
      return 0;
  }
}

std::optional<double> NumberOf(TPDFObjectStore& store, TPDFObject* obj) {
  auto* n = PDFCast<TPDFNumeric>(store.Resolve(obj));
  // Infinities and NaN count as missing, so the rounding and clamping done by callers start from a
  // finite value.
  if (n == nullptr || !std::isfinite(n->AsDouble())) return std::nullopt;
  return n->AsDouble();
}

// An integer from a number, saturated to the 32-bit range.
int64_t IntegerOf(std::optional<double> v) {
  if (!v) return 0;
  // The clamp has to come before the cast, since converting a double that int64_t cannot hold is
  // undefined.
  return static_cast<int64_t>(std::clamp(std::round(*v), -2147483648.0, 2147483647.0));
}

void AppendNumbers(TBytes& line, const std::vector<double>& values) {
  for (double v : values) {
    // Clamping affects only the text written; Components keeps the number as read, so 1.5 is
    // written as 1 but stored as 1.5.
    AppendPDFNumber(line, std::clamp(v, 0.0, 1.0), 4);
    line += ' ';
  }
}

// MK BC or BG: 1 number gray (or a tint of the named separation), 3 RGB,
// 4 CMYK; anything else is no colour.
std::optional<TFrameColour> ReadColour(TPDFObjectStore& store, TPDFDictionary* mk, TBytesView key,
                                       TBytesView spaceKey) {
  auto* array = store.ValueAs<TPDFArray>(mk, key);
  if (array == nullptr) return std::nullopt;
  const int count = array->GetCount();
  if (count != 1 && count != 3 && count != 4) return std::nullopt;
  TFrameColour colour;
  // An element that is not a number counts as 0 instead of dropping out, so the components still
  // agree with the count that picks the operator.
  for (int i = 0; i < count; ++i) colour.Components.push_back(NumberOf(store, array->GetItem(i)).value_or(0));
  if (count == 1) {
    if (auto* space = store.ValueAs<TPDFName>(mk, spaceKey)) {
      colour.Separation = true;
      // op[1] is 'c' in the fill pass and 'C' in the stroke pass. The colour space must be
      // selected before scn or SCN sets a tint in it.
      for (const char* op : {" cs ", " CS "}) {
        TBytes& line = op[1] == 'c' ? colour.FillLine : colour.StrokeLine;
        AppendPDFName(line, space->GetValue());
        line += op;
        AppendNumbers(line, colour.Components);
        line += op[1] == 'c' ? "scn" : "SCN";
      }
      return colour;
    }
  }
  AppendNumbers(colour.FillLine, colour.Components);
  // The copy is taken before an operator is added, so both lines share the numbers: three
  // components end in rg for fills and RG for strokes.
  colour.StrokeLine = colour.FillLine;
  colour.FillLine += count == 1 ? "g" : count == 3 ? "rg" : "k";
  colour.StrokeLine += count == 1 ? "G" : count == 3 ? "RG" : "K";
  return colour;
}

}  // namespace

TBytes DefaultAppearanceText(TPDFField& field) {
  TPDFObjectStore& store = field.Form().Store();
  auto* da = PDFCast<TPDFString>(store.Resolve(field.GetInheritableValue("DA")));
  // A DA of the wrong type fails the cast above and falls back to the form's, just as a missing
  // one does.
  if (da == nullptr) da = store.ValueAs<TPDFString>(field.Form().FormDict(), "DA");
  return da != nullptr ? da->AsString() : TBytes();
}

// Later steps build on earlier ones: the box needs the rotation, and the bevel inset needs both
// border width and style.
TWidgetFrame ReadWidgetFrame(TPDFField& field, TPDFDictionary* mk) {
  TPDFObjectStore& store = field.Form().Store();
  TPDFDictionary* widget = field.AnnotDict();
  TWidgetFrame frame;
  frame.W = field.Width();
  frame.H = field.Height();

  // The remainder keeps its sign, so -90 needs the added turn to become 270, while 450 becomes 90
  // directly. An angle that is no multiple of 90, such as 45, ends as 0.
  int64_t rotation = IntegerOf(NumberOf(store, store.Value(mk, "R"))) % 360;
  if (rotation < 0) rotation += 360;
  frame.Rotation = rotation % 90 == 0 ? static_cast<int>(rotation) : 0;
  const bool quarter = frame.Rotation == 90 || frame.Rotation == 270;
  frame.BoxW = quarter ? frame.H : frame.W;
  frame.BoxH = quarter ? frame.W : frame.H;

  frame.Quadding = static_cast<int>(
      std::clamp<int64_t>(IntegerOf(NumberOf(store, field.GetInheritableValue("Q"))), 0, 2));
  // A bit that belongs to another kind of field is masked here, so later flag tests need not check
  // the type: kFlagCombo on a text field disappears.
  frame.Flags = field.Flags() & KindBits(field.CachedType());
  frame.DA = ParseDefaultAppearance(DefaultAppearanceText(field));
  frame.Border = ReadColour(store, mk, "BC", "KestrinBCColorSpace");
  frame.Background = ReadColour(store, mk, "BG", "KestrinBGColorSpace");
  frame.MaxLen = std::max<int64_t>(0, IntegerOf(NumberOf(store, field.GetInheritableValue("MaxLen"))));

  auto* bs = store.ValueAs<TPDFDictionary>(widget, "BS");
  if (std::optional<double> w = NumberOf(store, store.Value(bs, "W"))) {
    // Only the drawn width is held to 0 to 3; the inset keeps the number as written. W 5 draws a
    // border of 1 but sets the inset to 5, unless the style below replaces it.
    frame.BorderWidth = *w >= 0 && *w <= 3 ? *w : 1;
    frame.Inset = *w;
  }
  if (auto* style = store.ValueAs<TPDFName>(bs, "S"); style != nullptr && style->GetValue().size() == 1) {
    const char s = style->GetValue()[0];
    if (s == 'S' || s == 'D' || s == 'B' || s == 'I' || s == 'U') frame.Style = s;
  }
  // These styles paint a second band of one border width inside the border, and a third is left
  // free before the text: width 2 gives an inset of 6.
  if (frame.Style == 'B' || frame.Style == 'I') frame.Inset = 3 * frame.BorderWidth;
  if (auto* dash = store.ValueAs<TPDFArray>(bs, "D"); dash != nullptr && dash->GetCount() >= 1) {
    // A single element serves as both dash and gap, so [4] gives 4 on and 4 off; an empty array
    // leaves the defaults of 3.
    frame.DashOn = NumberOf(store, dash->GetItem(0)).value_or(3);
    frame.DashOff = dash->GetCount() >= 2 ? NumberOf(store, dash->GetItem(1)).value_or(3) : frame.DashOn;
  }
  return frame;
}

void DrawWidgetFrame(TPDFPainter& painter, const TWidgetFrame& frame, int64_t combCells) {
  switch (frame.Rotation) {
    // The offset is where the origin of the turned layout box lands in the widget's Rect, which
    // brings the content back inside it. At 90 degrees the layout height, equal to W, runs
    // leftwards from x = W.
    case 90: painter.Rotate(90, frame.W, 0); break;
    case 180: painter.Rotate(180, frame.W, frame.H); break;
    case 270: painter.Rotate(270, 0, frame.H); break;
    default: break;
  }
  const double w = frame.BoxW;
  const double h = frame.BoxH;
  const double b = frame.BorderWidth;
  painter.SetFillColor(1, 1, 1);
  painter.SetLineColorLine("0 0 0 RG");
  painter.SetLineWidth(b);

  if (frame.Background) {
    painter.SetFillColorLine(frame.Background->FillLine);
    painter.Rectangle(0, h, w, h, true, false);
  }
  // Comb dividers belong to the border, so a frame without a border colour or with width 0 gets
  // none.
  if (!frame.Border || b <= 0) return;
  painter.SetLineColorLine(frame.Border->StrokeLine);
  switch (frame.Style) {
    case 'U':
      painter.DrawLine(0, b / 2, w, b / 2);
      return;
    case 'D':
      painter.SetLineDash(frame.DashOn, frame.DashOff);
      // A stroke is centred on its path, so the rectangle is pulled in by half the width: with b 2
      // and w 100 it runs from x 1 to 99 and the line covers 0 to 100.
      painter.Rectangle(b / 2, h - b / 2, w - b, h - b, false, true);
      return;
    case 'B':
    case 'I': {
      painter.Rectangle(b / 2, h - b / 2, w - b, h - b, false, true);
      // Both polygons lie in the band from b to 2b inside the box and share their slanted edges at
      // the lower left and upper right corners, so they meet without overlapping.
      const TPainterPoint upperLeft[] = {{b, h - b},         {w - b, h - b}, {w - 2 * b, h - 2 * b},
                                         {2 * b, h - 2 * b}, {2 * b, 2 * b}, {b, b}};
      const TPainterPoint lowerRight[] = {{b, b},                 {2 * b, 2 * b}, {w - 2 * b, 2 * b},
                                          {w - 2 * b, h - 2 * b}, {w - b, h - b}, {w - b, b}};
      if (frame.Style == 'I') {
        painter.SetFillColorLine("0.5 g");
        painter.FillPolygon(upperLeft);
        painter.SetFillColorLine("0.7 g");
        painter.FillPolygon(lowerRight);
        return;
      }
      // White also stays in force for the lower right when the background is missing, gray or a
      // separation, as neither case below applies then.
      painter.SetFillColor(1, 1, 1);
      painter.FillPolygon(upperLeft);
      const std::vector<double> bg = frame.Background && !frame.Background->Separation
                                         ? frame.Background->Components
                                         : std::vector<double>();
      if (bg.size() == 3) {
        // RGB is darkened to 70 percent so that the lower and right edges read as shadow: 1, 0.5,
        // 0 becomes 0.7, 0.35, 0.
        painter.SetFillColor(bg[0] * 0.7, bg[1] * 0.7, bg[2] * 0.7);
      } else if (bg.size() == 4) {
        TBytes line;
        AppendNumbers(line, {bg[0] / 2, bg[1] / 2, bg[2] / 2, bg[3] / 2});
        painter.SetFillColorLine(line + "k");
      }
      painter.FillPolygon(lowerRight);
      return;
    }
    default:
      break;
  }
  painter.Rectangle(b / 2, h - b / 2, w - b, h - b, false, true);
  // Comb dividers, only where a cell is at least a point wide and the
  // cells are few enough to draw: a larger MaxLen draws none.
  if (combCells > 0 && static_cast<double>(combCells) <= w && combCells <= limits::kMaxCombDividers) {
    // Only style 'S' gets this far. With w 100 and 4 cells the lines stand at x 0, 25, 50 and 75,
    // the left side of each cell.
    for (int64_t i = 0; i < combCells; ++i) {
      const double x = static_cast<double>(i) * w / static_cast<double>(combCells);
      painter.DrawLine(x, b / 2, x, h - b);
    }
  }
}

}  // namespace quarvel::pdf
