// Setting a field's value: what each field type writes into the document.
#include <set>

#include "pdf/forms/field.h"
#include "pdf/forms/form.h"
#include "pdf/forms/name_text.h"
#include "pdf/syntax/array.h"
#include "pdf/syntax/stream.h"

namespace quarvel::pdf {
namespace {

constexpr TBytesView kOff = "Off";
constexpr TBytesView kStateDicts[] = {"N", "R", "D"};

// The key of dict whose name reads as state; with needRef only a key whose
// value is an indirect reference counts.
const TPDFName* FindStateKey(const TPDFDictionary* dict, TWideView state, bool needRef) {
  if (dict == nullptr) return nullptr;
  for (const TPDFEntry& entry : dict->Entries()) {
    if (entry.Key == nullptr || NameToText(entry.Key->GetValue()) != state) continue;
    if (needRef && PDFCast<TPDFIndRef>(entry.Value) == nullptr) continue;
    return entry.Key;
  }
  return nullptr;
}

// Sets key to a name, unless it already is that name.
bool SetName(TPDFDictionary* dict, TBytesView key, TBytesView value, TPDFStructure& factory) {
  const auto* current = PDFCast<TPDFName>(dict->FindValueByKeyName(key));
  if (current != nullptr && current->GetValue() == value) return false;
  dict->Add(key, factory.NewName(value));
  return true;
}

}  // namespace

// Push buttons, signatures and fields of unknown type have no value to set.
bool TPDFField::TakesValue() const {
  switch (FieldType()) {
    case ftText:
    case ftParent:
    case ftCheckbox:
    case ftRadioButton:
    case ftChoice:
      return true;
    default:
      return false;
  }
}

TPDFField* TPDFField::ValueHolder() {
  for (TPDFField* f = this; f != nullptr; f = f->FParent) {
    if (f->FHasTitle) return f;
  }
  return this;
}

bool TPDFField::SetValue(TWideView value, int options) {
  // A kid without a name of its own (a widget listed as "name.") shows its
  // field's value: the value goes to that field, and nothing on the way
  // may hide it.
  TPDFField* holder = ValueHolder();
  if (holder != this) {
    if (!holder->TakesValue()) return false;
    for (TPDFField* f = this; f != holder; f = f->FParent) {
      if (f->FSourceDict->DeleteEntryByKeyName("V")) Store().MarkChanged(f->FFieldRef);
    }
    return holder->SetValue(value, options);
  }

  if (!TakesValue()) return false;
  const TPDFFieldType type = FieldType();

  TWideView written = value;
  FFormattedValue.clear();
  if (FForm.FormatMode() == fmUserSupplied && FFieldType == ftText) {
    if (const size_t bar = value.find(u'|'); bar != TWideView::npos) {
      written = value.substr(0, bar);
      FFormattedValue = TWideText(value.substr(bar + 1));
    }
  }

  switch (type) {
    case ftCheckbox:
    case ftRadioButton:
      WriteButtonState(written);
      break;
    case ftChoice:
      WriteChoice(written);
      break;
    default:
      WriteText(written, options);
      break;
  }
  Store().MarkChanged(FFieldRef);

  if (!FForm.GetNeedAppearances()) {
    if (type == ftParent) {
      UpdateChildAppearanceStreams();
    } else {
      UpdateAppearanceStream();
    }
  }
  return true;
}

void TPDFField::WriteText(TWideView value, int options) {
  if (options < 0 || options > 3) options = 0;
  FSourceDict->DeleteEntryByKeyName("V");
  FSourceDict->Add("V", Store().Structure().NewTextString(value, options));
}

void TPDFField::WriteButtonState(TWideView value) {
  TPDFObjectStore& store = Store();
  TPDFStructure& factory = store.Structure();

  // Each widget kid shows the state whose name reads as value, or Off. The
  // keys' own bytes are written, whatever encoding their names use.
  struct TKidState {
    TPDFRefNum Ref;
    TPDFDictionary* Dict;
    const TPDFName* Key;
  };
  std::vector<TKidState> kidStates;
  const TPDFName* chosen = nullptr;
  if (TPDFArray* kids = KidsArray()) {
    for (TPDFObject* item : kids->Items()) {
      auto* ref = PDFCast<TPDFIndRef>(item);
      auto* kid = PDFCast<TPDFDictionary>(store.Resolve(ref));
      if (kid == nullptr) continue;
      auto* ap = store.ValueAs<TPDFDictionary>(kid, "AP");
      const TPDFName* key = nullptr;
      for (TBytesView sub : kStateDicts) {
        key = FindStateKey(store.ValueAs<TPDFDictionary>(ap, sub), value, false);
        if (key != nullptr) break;
      }
      if (chosen == nullptr) chosen = key;
      kidStates.push_back({{ref->ObjNum(), ref->GenNum()}, kid, key});
    }
  }
  auto* ownNormal =
      store.ValueAs<TPDFDictionary>(store.ValueAs<TPDFDictionary>(FSourceDict, "AP"), "N");
  const TPDFName* ownKey = FindStateKey(ownNormal, value, true);
  if (chosen == nullptr) chosen = ownKey;
  const TBytes state = chosen != nullptr ? chosen->GetValue() : WideToUtf8(value);

  for (const TKidState& kid : kidStates) {
    if (SetName(kid.Dict, "AS", kid.Key != nullptr ? kid.Key->GetValue() : kOff, factory)) {
      store.MarkChanged(kid.Ref);
    }
  }
  SetName(FSourceDict, "V", state, factory);

  if (ownNormal != nullptr) {
    for (const TPDFEntry& entry : ownNormal->Entries()) {
      auto* stream = PDFCast<TPDFStream>(store.Resolve(entry.Value));
      if (stream == nullptr) continue;
      TPDFDictionary* streamDict = stream->GetDictionary();
      bool changed = SetName(streamDict, "Type", "XObject", factory);
      changed = SetName(streamDict, "Subtype", "Form", factory) || changed;
      if (auto* ref = PDFCast<TPDFIndRef>(entry.Value); changed && ref != nullptr) {
        store.MarkChanged({ref->ObjNum(), ref->GenNum()});
      }
    }
  }
  // A field that is its own widget shows the state too; a parent of widget
  // kids gets no appearance state.
  auto* subtype = store.ValueAs<TPDFName>(FSourceDict, "Subtype");
  if (ownNormal != nullptr || (subtype != nullptr && subtype->GetValue() == "Widget")) {
    SetName(FSourceDict, "AS", ownKey != nullptr ? ownKey->GetValue() : kOff, factory);
  }
}

void TPDFField::WriteChoice(TWideView value) {
  TPDFStructure& factory = Store().Structure();
  const std::vector<TPDFChoiceOption>& options = ChoiceOptions();

  // Each line selects the first option whose export value it equals as a
  // whole (case aside).
  std::set<int> selected;
  for (const TWideText& line : SplitLines(value)) {
    for (size_t i = 0; i < options.size(); ++i) {
      if (options[i].Valid && SameTextIgnoringCase(line, options[i].ExportValue)) {
        selected.insert(static_cast<int>(i));
        break;
      }
    }
  }

  const uint32_t flags = Flags();
  if (selected.empty()) {
    FSourceDict->DeleteEntryByKeyName("V");
    FSourceDict->DeleteEntryByKeyName("I");
    if ((flags & kFlagEdit) != 0) FSourceDict->Add("V", factory.NewTextString(value, 0));
    return;
  }

  auto exportString = [&](int index) {
    return factory.NewTextString(options[index].ExportValue, 0);
  };
  const std::vector<int32_t> indexes(selected.begin(), selected.end());
  if ((flags & kFlagMultiSelect) != 0 && indexes.size() > 1) {
    TPDFArray* values = factory.NewArray();
    for (int index : indexes) values->Add(exportString(index));
    FSourceDict->Add("V", values);
    FSourceDict->Add("I", factory.NewIntArray(indexes));
    return;
  }
  // A single choice keeps only its first selected option.
  FSourceDict->Add("V", exportString(indexes.front()));
  FSourceDict->Add("I", factory.NewIntArray(std::span<const int32_t>(indexes).first(1)));
}

}  // namespace quarvel::pdf
