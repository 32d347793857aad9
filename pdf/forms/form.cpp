#include "pdf/forms/form.h"

#include <unordered_set>

#include "base/limits.h"

namespace quarvel::pdf {

void TPDFForm::Load(TPDFDictionary* formDict) {
  FFormDict = formDict;
  FFields.clear();
  FFieldsArray = nullptr;
  FCOArray = nullptr;
  FDRDict = nullptr;
  if (formDict == nullptr) return;
  TPDFStructure& factory = FStore.Structure();

  if (formDict->FindValueByKeyName("Fields") == nullptr) formDict->Add("Fields", factory.NewArray());
  FFieldsArray = FStore.ValueAs<TPDFArray>(formDict, "Fields");
  if (formDict->FindValueByKeyName("CO") == nullptr) formDict->Add("CO", factory.NewArray());
  FCOArray = FStore.ValueAs<TPDFArray>(formDict, "CO");
  if (formDict->FindValueByKeyName("DR") == nullptr) formDict->Add("DR", factory.NewDictionary());
  FDRDict = FStore.ValueAs<TPDFDictionary>(formDict, "DR");

  if (FFieldsArray != nullptr) BuildFieldList();
}

// Pre-order walk over Fields and the Kids of listed fields, without
// recursion: each dictionary is listed at most once (cycles and shared kids
// end there), each Kids array is walked at most once, and nothing deeper
// than kMaxFieldTreeDepth levels is listed.
void TPDFForm::BuildFieldList() {
  struct TLevel {
    TPDFField* Parent;
    TPDFArray* Items;
    int Next;
  };
  std::unordered_set<const TPDFObject*> seenDicts;
  std::unordered_set<const TPDFArray*> seenArrays{FFieldsArray};
  std::vector<TLevel> levels{{nullptr, FFieldsArray, 0}};
  while (!levels.empty()) {
    TLevel& level = levels.back();
    if (level.Next >= level.Items->GetCount()) {
      levels.pop_back();
      continue;
    }
    TPDFField* parent = level.Parent;
    auto* ref = PDFCast<TPDFIndRef>(level.Items->GetItem(level.Next++));
    if (ref == nullptr) continue;
    auto* dict = PDFCast<TPDFDictionary>(FStore.Resolve(ref));
    if (dict == nullptr || !seenDicts.insert(dict).second) continue;

    auto owned = std::make_unique<TPDFField>(*this, parent, false);
    TPDFField* field = owned.get();
    FFields.push_back(std::move(owned));
    // A top-level field keeps its Parent entry: some files list kid fields
    // in Fields too, and removing the link would cut them off from their
    // parents in every file saved from here. Inheritance follows the list
    // built here, so nothing reads that entry.
    field->Load({ref->ObjNum(), ref->GenNum()}, dict);

    if (!field->KidsAreFields() || static_cast<int>(levels.size()) >= limits::kMaxFieldTreeDepth) {
      continue;
    }
    auto* kids = FStore.ValueAs<TPDFArray>(dict, "Kids");
    if (kids != nullptr && seenArrays.insert(kids).second) levels.push_back({field, kids, 0});
  }
}

TPDFField* TPDFForm::GetField(int index) const {
  if (index < 0 || index >= FieldCount()) return nullptr;
  return FFields[index].get();
}

TPDFField* TPDFForm::GetFormFieldByTitle(TWideView title) const {
  for (const auto& field : FFields) {
    if (field->Title() == title) return field.get();
  }
  return nullptr;
}

bool TPDFForm::SetFormFieldByTitle(TWideView title, TWideView value) {
  bool any = false;
  for (const auto& field : FFields) {
    if (field->Title() == title && field->SetValue(value)) any = true;
  }
  return any;
}

TPDFField* TPDFForm::FindFormField(TPDFRefNum ref) const {
  return GetField(GetFormFieldIndex(ref));
}

int TPDFForm::GetFormFieldIndex(TPDFRefNum ref) const {
  for (int i = 0; i < FieldCount(); ++i) {
    if (FFields[i]->FieldRef() == ref) return i;
  }
  return -1;
}

bool TPDFForm::GetNeedAppearances() const {
  TPDFObject* value = FStore.Value(FFormDict, "NeedAppearances");
  return value != nullptr && value->Output() != "false";
}

TPDFDictionary* FindAcroForm(TPDFDictionary* catalog, TPDFObjectStore& store) {
  if (catalog == nullptr) return nullptr;
  if (auto* form = store.ValueAs<TPDFDictionary>(catalog, "AcroForm")) return form;
  auto* misspelt = store.ValueAs<TPDFDictionary>(catalog, "Acroform");
  if (misspelt == nullptr) return nullptr;
  catalog->DeleteEntryByKeyName("AcroForm");
  catalog->RenameKey("Acroform", "AcroForm");
  return misspelt;
}

std::unique_ptr<TPDFForm> LoadForm(TPDFDictionary* catalog, TPDFObjectStore& store) {
  TPDFDictionary* formDict = FindAcroForm(catalog, store);
  if (formDict == nullptr) return nullptr;
  auto form = std::make_unique<TPDFForm>(store);
  form->Load(formDict);
  return form;
}

}  // namespace quarvel::pdf
