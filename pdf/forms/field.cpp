/*
 * Reads a form field out of its dictionary and turns its entries into a type, title, rectangle,
 * value and options. Load must run first, because the other readers work from the dictionary
 * pointers and the type it stores. A parent has to be loaded before its kids, since type, flags,
 * value and options are looked up through the FParent chain. Values are read from the dictionary
 * again on each call, while choice options are kept until the next Load.
 */
#include "pdf/forms/field.h"

#include <algorithm>

#include "pdf/forms/form.h"
#include "pdf/forms/name_text.h"
#include "pdf/syntax/array.h"
#include "pdf/syntax/stream.h"
#include "pdf/syntax/text_string.h"

namespace quarvel::pdf {
namespace {

// The push button bit wins when both bits are set: 0x18000 gives ftPushButton, 0x8000 gives
// ftRadioButton and 0 gives ftCheckbox.
TPDFFieldType ButtonType(uint32_t flags) {
  if ((flags & kFlagPushButton) != 0) return ftPushButton;
  if ((flags & kFlagRadio) != 0) return ftRadioButton;
  return ftCheckbox;
}

uint32_t FlagBits(const TPDFObject* value) {
  const auto* number = PDFCast<TPDFNumeric>(value);
  return number != nullptr ? static_cast<uint32_t>(number->AsInteger()) : 0;
}

}  // namespace

TPDFObjectStore& TPDFField::Store() const { return FForm.Store(); }

// The order matters: DetermineType needs FSourceDict, KidsAreFields needs both the type and
// FMergedAnnot, and LoadRect needs the final FAnnotDict.
void TPDFField::Load(TPDFRefNum ref, TPDFDictionary* dict) {
  FFieldRef = ref;
  FSourceDict = dict;
  FAnnotRef = ref;
  FAnnotDict = dict;
  FMergedAnnot = true;
  FHasKids = false;
  FGotOptions = false;
  FOptions.clear();

  TPDFArray* kids = KidsArray();
  TPDFRefNum widgetRef;
  TPDFDictionary* widget = nullptr;
  // A lone widget kid only supplies the annotation, so the field keeps its own dictionary for
  // values and the kid is not treated as a field.
  if (kids != nullptr && kids->GetCount() == 1 &&
      IsWidgetOnlyKid(kids->GetItem(0), widgetRef, widget)) {
    FAnnotRef = widgetRef;
    FAnnotDict = widget;
    FMergedAnnot = false;
  }

  FFieldType = DetermineType();
  // This only ever raises the flag: DetermineType has already set it for check boxes and radio
  // buttons, for which KidsAreFields is false.
  if (KidsAreFields()) FHasKids = true;

  LoadRect();
  auto* title = Store().ValueAs<TPDFString>(dict, "T");
  // Kept apart from the text because an empty T string still counts as a title of its own.
  FHasTitle = title != nullptr;
  FTitle = FHasTitle ? title->AsTextString() : TWideText();
}

bool TPDFField::KidsAreFields() const {
  return FFieldType != ftCheckbox && FFieldType != ftRadioButton && FMergedAnnot &&
         KidsArray() != nullptr;
}

TPDFArray* TPDFField::KidsArray() const { return Store().ValueAs<TPDFArray>(FSourceDict, "Kids"); }

// A kid with its own FT counts as a field, not a bare widget. ref and dict are written only when
// the result is true.
bool TPDFField::IsWidgetOnlyKid(TPDFObject* item, TPDFRefNum& ref,
                                TPDFDictionary*& dict) const {
  auto* kidRef = PDFCast<TPDFIndRef>(item);
  auto* kid = PDFCast<TPDFDictionary>(Store().Resolve(kidRef));
  if (kid == nullptr || kid->FindValueByKeyName("FT") != nullptr) return false;
  auto* subtype = Store().ValueAs<TPDFName>(kid, "Subtype");
  if (subtype == nullptr || subtype->GetValue() != "Widget") return false;
  ref = {kidRef->ObjNum(), kidRef->GenNum()};
  dict = kid;
  return true;
}

// Also sets FHasKids for check boxes and radio buttons, so it must run after Load has reset that
// flag.
TPDFFieldType TPDFField::DetermineType() {
  auto* ft = PDFCast<TPDFName>(Store().Resolve(GetInheritableValue("FT")));
  if (ft == nullptr) return ftUnknown;
  const TBytes& name = ft->GetValue();
  if (name == "Tx") return ftText;
  if (name == "Ch") return ftChoice;
  if (name == "Sig") return ftSignature;
  if (name != "Btn") return ftUnknown;

  TPDFFieldType type = ButtonType(Flags());
  if (type == ftRadioButton) FHasKids = FSourceDict->FindValueByKeyName("Kids") != nullptr;
  if (type != ftCheckbox || Store().Value(FSourceDict, "Kids") == nullptr) return type;

  // A check box with kids may carry its flags on the first kid only.
  FHasKids = true;
  TPDFArray* kids = KidsArray();
  auto* first =
      kids != nullptr ? PDFCast<TPDFDictionary>(Store().Resolve(kids->GetItem(0))) : nullptr;
  TPDFObject* kidFlags = first != nullptr ? Store().Value(first, "Ff") : nullptr;
  if (PDFCast<TPDFNumeric>(kidFlags) == nullptr) return type;
  // The kid's flags replace the inherited ones instead of being combined with them: a kid Ff of
  // 0x8000 turns the check box into a radio button.
  type = ButtonType(FlagBits(kidFlags));
  if (type == ftRadioButton) FHasKids = FSourceDict->FindValueByKeyName("Kids") != nullptr;
  return type;
}

// Opposite corners may come in any order: [100 700 50 720] gives left 50, width 50, height 20 and
// top 720. A missing Rect or a non-numeric item counts as 0.
void TPDFField::LoadRect() {
  auto* rect = Store().ValueAs<TPDFArray>(FAnnotDict, "Rect");
  double v[4] = {0, 0, 0, 0};
  for (int i = 0; rect != nullptr && i < 4; ++i) {
    if (auto* n = PDFCast<TPDFNumeric>(Store().Resolve(rect->GetItem(i)))) v[i] = n->AsDouble();
  }
  const double left = std::min(v[0], v[2]);
  const double bottom = std::min(v[1], v[3]);
  FLeft = left;
  FWidth = std::max(v[0], v[2]) - left;
  FHeight = std::max(v[1], v[3]) - bottom;
  FTop = bottom + FHeight;
}

TWideText TPDFField::Title() const {
  // Built from the top down; the parent chain is as deep as the list's
  // tree, which the form bounds.
  std::vector<const TPDFField*> chain;
  for (const TPDFField* f = this; f != nullptr; f = f->FParent) chain.push_back(f);
  TWideText title;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    // The dot is added even before an empty name, so an untitled widget under "name" reads as
    // "name.".
    if (it != chain.rbegin()) title.push_back(u'.');
    title += (*it)->FTitle;
  }
  return title;
}

// A text field with a lone widget kid stays ftText, because Load leaves FHasKids false for it.
TPDFFieldType TPDFField::FieldType() const {
  if ((FFieldType == ftUnknown || FFieldType == ftText) && FHasKids) return ftParent;
  return FFieldType;
}

// Climbs the FParent links, not the dictionary's Parent entry, so a temporary child inherits from
// the field that made it.
TPDFObject* TPDFField::GetInheritableValue(TBytesView key) const {
  for (const TPDFField* f = this; f != nullptr; f = f->FParent) {
    if (TPDFObject* value = f->FSourceDict->FindValueByKeyName(key)) return value;
  }
  return nullptr;
}

uint32_t TPDFField::Flags() const { return FlagBits(Store().Resolve(GetInheritableValue("Ff"))); }

TWideText TPDFField::Value() const {
  TPDFObject* value = Store().Resolve(GetInheritableValue("V"));
  // Switches on the stored type, not FieldType(), so a text field reported as ftParent still
  // returns its value.
  switch (FFieldType) {
    case ftText:
      if (auto* str = PDFCast<TPDFString>(value)) return str->AsTextString();
      if (auto* stream = PDFCast<TPDFStream>(value)) {
        TPDFObjectStore& store = Store();
        return DecodeTextString(stream->GetDecodedStreamWithLookup(
            [&store](TPDFIndRef* ref) { return store.Resolve(ref); }));
      }
      return {};
    case ftCheckbox:
    case ftRadioButton:
      if (auto* name = PDFCast<TPDFName>(value)) return NameToText(name->GetValue());
      return u"Off";
    case ftChoice: {
      if (auto* name = PDFCast<TPDFName>(value)) return NameToText(name->GetValue());
      if (auto* str = PDFCast<TPDFString>(value)) return str->AsTextString();
      auto* array = PDFCast<TPDFArray>(value);
      if (array == nullptr) return {};
      TWideText joined;
      bool first = true;
      for (TPDFObject* item : array->Items()) {
        auto* str = PDFCast<TPDFString>(Store().Resolve(item));
        if (str == nullptr) continue;
        // The flag, not an empty-text test, decides on the separator, so an empty first string
        // still gets one. Items that aren't strings are skipped: "Red", 5, "Blue" joins as
        // "Red\rBlue".
        if (!first) joined.push_back(u'\r');
        joined += str->AsTextString();
        first = false;
      }
      return joined;
    }
    case ftSignature: {
      // The signature dictionary's PDF text, one character per byte.
      if (PDFCast<TPDFDictionary>(value) == nullptr) return {};
      const TBytes text = value->Output();
      return TWideText(text.begin(), text.end());
    }
    default:
      return {};
  }
}

int TPDFField::KidCount() const {
  TPDFArray* kids = KidsArray();
  return kids != nullptr ? kids->GetCount() : 0;
}

// The child keeps a plain pointer to this field, which must therefore outlive it. It is not added
// to the form's list.
std::unique_ptr<TPDFField> TPDFField::MakeTempChild(int kidIndex) {
  TPDFArray* kids = KidsArray();
  if (kids == nullptr || kidIndex < 1) return nullptr;
  auto* ref = PDFCast<TPDFIndRef>(kids->GetItem(kidIndex - 1));
  auto* dict = PDFCast<TPDFDictionary>(Store().Resolve(ref));
  if (dict == nullptr) return nullptr;
  auto kid = std::make_unique<TPDFField>(FForm, this, true);
  kid->Load({ref->ObjNum(), ref->GenNum()}, dict);
  return kid;
}

const std::vector<TPDFChoiceOption>& TPDFField::ChoiceOptions() {
  if (FGotOptions) return FOptions;
  // Set before the lookup, so a missing Opt is not searched for again.
  FGotOptions = true;
  auto* opt = PDFCast<TPDFArray>(Store().Resolve(GetInheritableValue("Opt")));
  if (opt == nullptr) return FOptions;
  for (TPDFObject* item : opt->Items()) {
    TPDFChoiceOption option;
    TPDFObject* resolved = Store().Resolve(item);
    const TPDFString* exportValue = PDFCast<TPDFString>(resolved);
    const TPDFString* display = exportValue;
    // A pair holds the export value, then the display text: ["1" "One"] exports "1" and shows
    // "One". Without a display string the export value is shown.
    if (auto* pair = PDFCast<TPDFArray>(resolved)) {
      exportValue = PDFCast<TPDFString>(Store().Resolve(pair->GetItem(0)));
      display = PDFCast<TPDFString>(Store().Resolve(pair->GetItem(1)));
      if (display == nullptr) display = exportValue;
    }
    if (exportValue != nullptr) {
      option.Valid = true;
      option.ExportValue = exportValue->AsTextString();
      option.DisplayText = display->AsTextString();
    }
    FOptions.push_back(std::move(option));
  }
  return FOptions;
}

void TPDFField::UpdateAppearanceStream() {
  if (TFieldAppearanceBuilder* builder = FForm.AppearanceBuilder()) {
    builder->UpdateAppearanceStream(*this);
  }
}

// SetValue calls this instead of UpdateAppearanceStream when the field's type is ftParent. Without
// a builder nothing is rebuilt.
void TPDFField::UpdateChildAppearanceStreams() {
  if (TFieldAppearanceBuilder* builder = FForm.AppearanceBuilder()) {
    builder->UpdateChildAppearanceStreams(*this);
  }
}

}  // namespace quarvel::pdf
