#include "pdf/forms/widget_appearance.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "pdf/forms/appearance_text.h"
#include "pdf/forms/form.h"
#include "pdf/forms/name_text.h"
#include "pdf/forms/widget_frame.h"
#include "pdf/syntax/array.h"
#include "pdf/syntax/number_format.h"
#include "pdf/syntax/stream.h"

namespace quarvel::pdf {
namespace {

// Numbers in appearance streams carry at most four decimals.
constexpr int kPrecision = 4;

TPDFRefNum RefOf(TPDFObject* obj) {
  auto* ref = PDFCast<TPDFIndRef>(obj);
  return ref != nullptr ? TPDFRefNum{ref->ObjNum(), ref->GenNum()} : TPDFRefNum{};
}

// The dictionary under key in dict, added empty when missing.
TPDFDictionary* EnsureDict(TPDFObjectStore& store, TPDFDictionary* dict, TBytesView key) {
  if (auto* found = store.ValueAs<TPDFDictionary>(dict, key)) return found;
  TPDFDictionary* added = store.Structure().NewDictionary();
  dict->Add(key, added);
  return added;
}

// The text the widget shows.
TWideText ShownText(TPDFField& field, const TWidgetFrame& frame) {
  if (field.CachedType() == ftChoice) return field.Value();
  if (field.CachedType() != ftText) return {};
  TWideText text;
  for (const TPDFField* f = &field; f != nullptr && text.empty(); f = f->Parent()) {
    if (field.Form().FormatMode() == fmUserSupplied) text = f->FormattedValue();
    if (f->HasOwnTitle()) break;
  }
  if (text.empty()) text = field.Value();
  // A password shows one "*" per character; the value itself stays in V.
  if ((frame.Flags & kFlagPassword) != 0) text.assign(text.size(), u'*');
  return text;
}

// The options whose export value equals a whole line of value.
std::vector<bool> SelectedOptions(const std::vector<TPDFChoiceOption>& options, TWideView value) {
  // Both the lines and the options may come from the file: one pass over
  // each, not one over the options per line.
  const std::vector<TWideText> split = SplitLines(value);
  const std::unordered_set<TWideText> lines(split.begin(), split.end());
  std::vector<bool> selected(options.size(), false);
  for (size_t i = 0; i < options.size(); ++i) {
    selected[i] = options[i].Valid && lines.contains(options[i].ExportValue);
  }
  return selected;
}

const TWideText& OptionText(const TPDFChoiceOption& option) {
  return option.DisplayText.empty() ? option.ExportValue : option.DisplayText;
}

struct TLayout {
  TPDFPainter& Painter;
  TPDFField& Field;
  const TWidgetFrame& Frame;
  const TPDFFont* Font;
  double Size;  // from DA; 0 is automatic
  double X;     // where text starts (or is centred, or ends)
};

void LayoutMultiline(TLayout& l, TWideText text) {
  // CR LF and LF are line breaks as CR is.
  TWideText lines;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    lines.push_back(text[i] == u'\n' ? u'\r' : text[i]);
  }
  const double r = l.Frame.Inset;
  const double b = l.Frame.BorderWidth;
  const double h = l.Frame.BoxH;
  const double width = l.Frame.BoxW - (4 * r - b / 2);
  double firstBaseline;
  if (l.Size <= 0) {
    const double top = h - (2 * r - l.Font->Bound().Bottom / 1000.0 * 12);
    const double size = FitWrappedSize(l.Painter, l.Font, lines, width, h - 4 * r, 12, 4);
    l.Painter.SelectFont(l.Font, size);
    firstBaseline = top - l.Font->Bound().Top / 1000.0 * size;
  } else {
    l.Painter.SelectFont(l.Font, l.Size);
    firstBaseline = h - (1.5 * r + b / 2) - LineHeight(l.Painter);
    if (firstBaseline < b / 2 + 1.5 * r) firstBaseline = b + 3 * r;
  }
  // Lines are wrapped to the box and aligned in it by the quadding; a
  // line entirely below the box is not written.
  const double left = r + b;
  const double x = l.Frame.Quadding == 1   ? left + width / 2
                   : l.Frame.Quadding == 2 ? left + width
                                           : left;
  DrawLines(l.Painter, WrapText(l.Painter, lines, width), x, firstBaseline, -LineHeight(l.Painter));
}

void LayoutCombo(TLayout& l, TWideView value) {
  const std::vector<TPDFChoiceOption>& options = l.Field.ChoiceOptions();
  const std::vector<bool> selected = SelectedOptions(options, value);
  const auto it = std::find(selected.begin(), selected.end(), true);
  TWideText text;
  if (it != selected.end()) {
    text = OptionText(options[static_cast<size_t>(it - selected.begin())]);
  } else if ((l.Frame.Flags & kFlagEdit) != 0) {
    // An editable combo box shows a value that is no option as it is.
    text = TWideText(value);
  }
  if (text.empty()) return;
  const double r = l.Frame.Inset;
  l.Painter.SelectFont(l.Font, l.Size > 0 ? l.Size : 12);
  // Centred vertically in the box inside the inset.
  const double boxBottom = 2 * r;
  const double boxHeight = l.Frame.BoxH - 4 * r;
  const double y = boxBottom + (boxHeight - LineHeight(l.Painter)) / 2 - l.Painter.TextDescent();
  l.Painter.DrawWideText(l.X, y, text);
}

void LayoutList(TLayout& l, TWideView value, TPDFDictionary* fieldDict) {
  const std::vector<TPDFChoiceOption>& options = l.Field.ChoiceOptions();
  const std::vector<bool> selected = SelectedOptions(options, value);
  const double r = l.Frame.Inset;
  const double w = l.Frame.BoxW;
  const double h = l.Frame.BoxH;
  l.Painter.SelectFont(l.Font, l.Size > 0 ? l.Size : 12);
  const double step = LineHeight(l.Painter);
  const double descent = l.Painter.TextDescent();
  const auto count = static_cast<int64_t>(options.size());
  const auto rows =
      static_cast<int64_t>(std::clamp(std::floor(h / step), 0.0, static_cast<double>(count)));

  int64_t top = 0;
  for (int64_t i = 1; i < count; ++i) {
    if (selected[static_cast<size_t>(i)]) {
      top = i;
      break;
    }
  }
  top = std::max<int64_t>(0, std::min(top, count - rows));
  TPDFStructure& factory = l.Field.Form().Store().Structure();
  fieldDict->Add("TI", factory.NewNumeric(static_cast<double>(top)));

  const double firstBaseline = h - step - descent - r;
  l.Painter.SetFillColor(0.600006, 0.756866, 0.854904);
  for (int64_t row = 0; row < rows; ++row) {
    if (!selected[static_cast<size_t>(top + row)]) continue;
    const double baseline = firstBaseline - static_cast<double>(row) * step;
    l.Painter.Rectangle(r, baseline + descent + step, w - 2 * r, step, true, false);
  }
  l.Painter.SetTextAlign(paLeft);
  for (int64_t row = 0; row < rows; ++row) {
    const TWideText& text = OptionText(options[static_cast<size_t>(top + row)]);
    if (!text.empty()) {
      l.Painter.DrawWideText(2 * r, firstBaseline - static_cast<double>(row) * step, text);
    }
  }
}

// The automatic size of a single line: as large as the height allows, and
// no wider than the box.
double AutoLineSize(TLayout& l, TWideView text, double first) {
  const double r = l.Frame.Inset;
  double size = first;
  l.Painter.SelectFont(l.Font, 1000);
  const double units = l.Painter.WideTextWidth(text);
  const double s2 = (l.Frame.BoxH - 2 * r) * 0.74;
  if (units > 0 && std::isfinite(units)) {
    const double s1 = (l.Frame.BoxW - 4 * r) * 1000 / units;
    if (s1 > s2) {
      size = s2;
    } else if (first > s1) {
      size = s1;
    }
  } else {
    size = std::min(first, s2);
  }
  return size < 4 ? 4 : size;
}

void LayoutComb(TLayout& l, TWideView text) {
  const double w = l.Frame.BoxW;
  const double h = l.Frame.BoxH;
  const int64_t cells = l.Frame.MaxLen;
  const auto shown = static_cast<int64_t>(std::min<size_t>(text.size(), static_cast<size_t>(cells)));
  const double cell = w / static_cast<double>(cells);
  double size = l.Size;
  if (size <= 0) {
    // As high as the field allows, and no character wider than its cell.
    size = std::max(1.0, std::min(h - 4 * l.Frame.Inset, (h - 2 * l.Frame.Inset) * 0.74));
    l.Painter.SelectFont(l.Font, 1000);
    double widest = 0;
    for (int64_t i = 0; i < shown; ++i) {
      widest = std::max(widest, l.Painter.WideTextWidth(text.substr(static_cast<size_t>(i), 1)));
    }
    if (widest > 0) size = std::max(1.0, std::min(size, cell * 1000 / widest * 0.9));
  }
  l.Painter.SelectFont(l.Font, size);
  l.Painter.SetTextAlign(paCentre);
  const double y = (h - LineHeight(l.Painter)) / 2 - l.Painter.TextDescent();
  const int64_t first = l.Frame.Quadding == 2 ? cells - shown : 0;
  for (int64_t i = 0; i < shown; ++i) {
    const double centre = (static_cast<double>(first + i) + 0.5) * cell;
    l.Painter.DrawWideText(centre, y, text.substr(static_cast<size_t>(i), 1));
  }
}

void LayoutSingleLine(TLayout& l, TWideView text) {
  double size = l.Size;
  if (size <= 0) {
    const double first = l.Frame.BoxH - 4 * l.Frame.Inset;
    size = text.empty() ? first : AutoLineSize(l, text, first);
  }
  l.Painter.SelectFont(l.Font, size);
  const double y = (l.Frame.BoxH - LineHeight(l.Painter)) / 2 - l.Painter.TextDescent();
  if (!text.empty()) l.Painter.DrawWideText(l.X, y, text);
}

// The normal appearance stream of the widget, reused when there is one;
// nullptr when the widget keeps its appearance (state dictionaries) or no
// stream can be added.
TPDFStream* NormalStream(TPDFField& field, TPDFDictionary* ap, TPDFRefNum& ref) {
  TPDFObjectStore& store = field.Form().Store();
  TPDFObject* entry = ap->FindValueByKeyName("N");
  TPDFObject* normal = store.Resolve(entry);
  if (auto* stream = PDFCast<TPDFStream>(normal)) {
    ref = RefOf(entry);
    return stream;
  }
  const TPDFFieldType type = field.CachedType();
  if (PDFCast<TPDFDictionary>(normal) != nullptr && (type == ftCheckbox || type == ftRadioButton)) {
    return nullptr;
  }
  TPDFStream* stream = store.Structure().NewStream(TBytesView(), false);
  ref = store.AddIndirect(stream);
  if (!ref.IsSet()) return nullptr;
  ap->Add("N", store.Structure().NewIndirectRef(ref.ObjNum, ref.GenNum));
  return stream;
}

// The resources of every rebuilt stream: the form's DR, made an object of
// its own when it is written inside the form dictionary.
TPDFObject* SharedResources(TPDFForm& form) {
  TPDFObjectStore& store = form.Store();
  TPDFDictionary* dr = form.DRDict();
  TPDFDictionary* formDict = form.FormDict();
  if (dr == nullptr || formDict == nullptr) return nullptr;
  TPDFRefNum ref = RefOf(formDict->FindValueByKeyName("DR"));
  if (!ref.IsSet()) {
    ref = store.AddIndirect(dr);
    if (!ref.IsSet()) return nullptr;
    formDict->Add("DR", store.Structure().NewIndirectRef(ref.ObjNum, ref.GenNum));
  }
  if (dr->FindValueByKeyName("ProcSet") == nullptr) {
    TPDFStructure& factory = store.Structure();
    dr->Add("ProcSet", factory.NewArray({factory.NewName("PDF"), factory.NewName("Text")}));
    store.MarkChanged(ref);
  }
  return store.Structure().NewIndirectRef(ref.ObjNum, ref.GenNum);
}

// A signed signature keeps the appearance its signer made.
bool IsSignedSignature(TPDFField& field) {
  if (field.CachedType() != ftSignature) return false;
  TPDFObjectStore& store = field.Form().Store();
  return PDFCast<TPDFDictionary>(store.Resolve(field.GetInheritableValue("V"))) != nullptr;
}

}  // namespace

void SetStandardFont(TPDFField& field, int number) {
  if (number < 0 || number > 13) return;
  TPDFForm& form = field.Form();
  TPDFObjectStore& store = form.Store();
  const TBytesView name = kStandardFontNames[number].ResourceName;
  form.GetFontRef(name);
  const TBytes da = DefaultAppearanceText(field);
  const TBytes text = ReplaceDAFont(da.empty() ? TBytesView("0 g") : TBytesView(da), name);
  field.SourceDict()->Add("DA", store.Structure().NewString(text));
  store.MarkChanged(field.FieldRef());
}

void TWidgetAppearanceBuilder::UpdateAppearanceStream(TPDFField& field) {
  // A text or choice field that is no widget itself shows its value in its
  // widget kids (one level down: a kid that is no widget either is left).
  const TPDFFieldType type = field.CachedType();
  auto* subtype = field.Form().Store().ValueAs<TPDFName>(field.AnnotDict(), "Subtype");
  const bool widget = subtype != nullptr && subtype->GetValue() == "Widget";
  if ((type == ftText || type == ftChoice) && field.MergedAnnot() && !widget && field.KidCount() > 0) {
    for (int kid = 1; kid <= field.KidCount(); ++kid) {
      if (std::unique_ptr<TPDFField> temp = field.MakeTempChild(kid)) RebuildWidget(*temp);
    }
    return;
  }
  RebuildWidget(field);
}

void TWidgetAppearanceBuilder::RebuildWidget(TPDFField& field) {
  const TPDFFieldType type = field.CachedType();
  // Push buttons keep their icons and captions as their author drew them.
  if (type < ftText || type > ftSignature || type == ftPushButton || IsSignedSignature(field)) return;
  if (!(field.Width() > 0 && field.Height() > 0) || !std::isfinite(field.Width()) ||
      !std::isfinite(field.Height())) {
    return;
  }
  TPDFForm& form = field.Form();
  TPDFObjectStore& store = form.Store();
  TPDFDictionary* widget = field.AnnotDict();
  if (form.DRDict() == nullptr || widget == nullptr) return;

  TPDFDictionary* mk = EnsureDict(store, widget, "MK");
  TPDFDictionary* ap = EnsureDict(store, widget, "AP");
  TPDFRefNum streamRef;
  TPDFStream* stream = NormalStream(field, ap, streamRef);
  store.MarkChanged(field.AnnotRef());
  if (stream == nullptr) return;

  const TWidgetFrame frame = ReadWidgetFrame(field, mk);
  const TWideText text = ShownText(field, frame);
  const bool comb = type == ftText && (frame.Flags & kFlagComb) != 0 &&
                    (frame.Flags & (kFlagPassword | kFlagFileSelect)) == 0 && frame.MaxLen >= 1;

  TPDFPainter painter;
  painter.SetPrecision(kPrecision);
  DrawWidgetFrame(painter, frame, comb ? frame.MaxLen : 0);

  // The DA font; text in a font the form lacks, or in the dingbats, is
  // written in Helvetica, and the field's DA says so from now on.
  const TBytes fontName = frame.DA.FontName.value_or(TBytes());
  const TPDFFont* font = frame.DA.FontName ? form.GetFont(fontName) : nullptr;
  const bool textKind = type == ftText || type == ftSignature || type == ftChoice;
  if (textKind && (font == nullptr || fontName == "ZaDb")) {
    SetStandardFont(field, kHelveticaFont);
    font = form.GetFont(kStandardFontNames[kHelveticaFont].ResourceName);
  }

  if (font != nullptr) {
    switch (frame.DA.ColourKind) {
      case TDAColourKind::Gray: {
        TBytes line;
        AppendPDFNumber(line, std::clamp(frame.DA.Colour[0], 0.0, 1.0), kPrecision);
        painter.SetTextColorLine(line + " g");
        break;
      }
      case TDAColourKind::RGB:
        painter.SetTextColor(frame.DA.Colour[0], frame.DA.Colour[1], frame.DA.Colour[2]);
        break;
      case TDAColourKind::CMYK:
        painter.SetTextColor(frame.DA.Colour[0], frame.DA.Colour[1], frame.DA.Colour[2],
                             frame.DA.Colour[3]);
        break;
      case TDAColourKind::Separation:
        painter.SetTextColor(frame.DA.ColourSpace, frame.DA.Colour[0]);
        break;
      default:
        break;
    }
    const double r = frame.Inset;
    TLayout layout{painter, field, frame, font, frame.DA.FontSize, 2 * r};
    if (type == ftText || type == ftChoice) {
      if (frame.Quadding == 1) {
        layout.X = frame.BoxW / 2;
        painter.SetTextAlign(paCentre);
      } else if (frame.Quadding == 2) {
        layout.X = frame.BoxW - 2 * r;
        painter.SetTextAlign(paRight);
      }
    }
    if (type == ftChoice) {
      if ((frame.Flags & kFlagCombo) != 0) {
        LayoutCombo(layout, text);
      } else {
        LayoutList(layout, text, field.SourceDict());
      }
    } else if (type == ftText && (frame.Flags & kFlagMultiline) != 0) {
      LayoutMultiline(layout, text);
    } else if (comb) {
      LayoutComb(layout, text);
    } else {
      LayoutSingleLine(layout, text);
    }
  }

  // Marked content around a saved and restored graphics state.
  TBytes content = painter.GetSource();
  if (content.substr(0, 3).find('q') == TBytes::npos) content.insert(0, "q ");
  if (content.size() < 3 || content.substr(content.size() - 3).find('Q') == TBytes::npos) {
    content += " Q";
  }
  content = "/Tx BMC " + content + " EMC";

  TPDFStructure& factory = store.Structure();
  TPDFDictionary* dict = stream->GetDictionary();
  dict->Add("BBox", factory.NewDoubleArray(std::vector<double>{0, 0, frame.W, frame.H}));
  dict->Add("Matrix", factory.NewIntArray(std::vector<int32_t>{1, 0, 0, 1, 0, 0}));
  dict->Add("Subtype", factory.NewName("Form"));
  dict->Add("Type", factory.NewName("XObject"));
  dict->Add("FormType", factory.NewNumeric(1));
  if (TPDFObject* resources = SharedResources(form)) dict->Add("Resources", resources);
  stream->SetTo(content, true);
  store.MarkChanged(streamRef);
  store.MarkChanged(field.FieldRef());
}

void TWidgetAppearanceBuilder::UpdateChildAppearanceStreams(TPDFField& field) {
  for (int kid = 1; kid <= field.KidCount(); ++kid) {
    if (std::unique_ptr<TPDFField> temp = field.MakeTempChild(kid)) RebuildWidget(*temp);
  }
}

TFieldAppearanceBuilder& WidgetAppearanceBuilder() {
  static TWidgetAppearanceBuilder builder;
  return builder;
}

}  // namespace quarvel::pdf
