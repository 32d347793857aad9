/*
 * Finds the field an index or title names and passes the request on to it, or returns an empty
 * result when there is none. Functions that accept kid handles go through TFieldAt; those that
 * work by title or build a handle ask the form directly. A temporary kid lives only until the call
 * returns, so each call with a handle makes the kid anew.
 */
#include "pdf/forms/form_members.h"

#include <memory>

namespace quarvel::pdf {
namespace {

// A listed field, or a temporary kid field that lives as long as this.
class TFieldAt {
 public:
  TFieldAt(TPDFForm* form, int32_t index) {
    if (form == nullptr) return;
    // The top byte tells a kid handle from a list index. For example, 0x55000302 shifts to
    // 0x550003, which the mask cuts to field 3, and its low byte gives kid 2; GetField counts from
    // 0, hence the - 1.
    if ((static_cast<uint32_t>(index) & 0xFF000000u) != static_cast<uint32_t>(kKidHandleBase)) {
      FField = form->GetField(index - 1);
      return;
    }
    TPDFField* parent = form->GetField(((index >> 8) & 0xFFFF) - 1);
    if (parent == nullptr) return;
    FTemp = parent->MakeTempChild(index & 0xFF);
    FField = FTemp.get();
  }
  TPDFField* operator->() const { return FField; }
  explicit operator bool() const { return FField != nullptr; }

 private:
  std::unique_ptr<TPDFField> FTemp;
  TPDFField* FField = nullptr;
};

}  // namespace

int32_t FormFieldCount(const TPDFForm* form) { return form != nullptr ? form->FieldCount() : 0; }

TWideText GetFormFieldTitle(TPDFForm* form, int32_t index) {
  TFieldAt field(form, index);
  return field ? field->Title() : TWideText();
}

int32_t GetFormFieldType(TPDFForm* form, int32_t index) {
  TFieldAt field(form, index);
  return field ? field->FieldType() : ftUnknown;
}

TWideText GetFormFieldValue(TPDFForm* form, int32_t index) {
  TFieldAt field(form, index);
  return field ? field->Value() : TWideText();
}

int32_t SetFormFieldValue(TPDFForm* form, int32_t index, TWideView value) {
  TFieldAt field(form, index);
  return field && field->SetValue(value) ? 1 : 0;
}

int32_t SetFormFieldValueByTitle(TPDFForm* form, TWideView title, TWideView value) {
  if (form == nullptr || !form->SetFormFieldByTitle(title, value)) return 0;
  TPDFField* first = form->GetFormFieldByTitle(title);
  if (first != nullptr && !form->GetNeedAppearances()) {
    for (int kid = 1; kid <= first->KidCount(); ++kid) {
      if (std::unique_ptr<TPDFField> temp = first->MakeTempChild(kid)) {
        temp->UpdateAppearanceStream();
      }
    }
  }
  return 1;
}

TWideText GetFormFieldValueByTitle(TPDFForm* form, TWideView title) {
  TPDFField* field = form != nullptr ? form->GetFormFieldByTitle(title) : nullptr;
  return field != nullptr ? field->Value() : TWideText();
}

int32_t FindFormFieldByTitle(TPDFForm* form, TWideView title) {
  if (form == nullptr) return 0;
  for (int i = 0; i < form->FieldCount(); ++i) {
    if (form->GetField(i)->Title() == title) return i + 1;
  }
  return 0;
}

int32_t GetFormFieldKidCount(TPDFForm* form, int32_t index) {
  TFieldAt field(form, index);
  return field ? field->KidCount() : 0;
}

int32_t GetFormFieldKidTempIndex(TPDFForm* form, int32_t index, int32_t kidIndex) {
  TPDFField* field = form != nullptr ? form->GetField(index - 1) : nullptr;
  // A handle has 16 bits for the field and 8 for the kid. A larger number would spill into the
  // bits above it, and TFieldAt would decode a different field. The index limit also turns away an
  // index that is itself a kid handle.
  if (field == nullptr || index > 0xFFFF || kidIndex < 1 || kidIndex > 0xFF ||
      kidIndex > field->KidCount()) {
    return 0;
  }
  return kKidHandleBase + index * 256 + kidIndex;
}

int32_t UpdateFormFieldAppearance(TPDFForm* form, int32_t index) {
  TFieldAt field(form, index);
  if (!field) return 0;
  field->UpdateAppearanceStream();
  return 1;
}

}  // namespace quarvel::pdf
