#include "engine/document_store.h"

namespace quarvel::engine {

pdf::TPDFRefNum TDocumentStore::AddIndirect(pdf::TPDFObject* obj) {
  pdf::TPDFIndRef* ref = FDoc.NewObjRef(obj);
  if (ref == nullptr) return {};
  return {ref->ObjNum(), ref->GenNum()};
}

void TDocumentStore::MarkChanged(pdf::TPDFRefNum) {
  // The writer rewrites every object, so nothing needs remembering here.
}

TEngineDocument::TEngineDocument(std::unique_ptr<pdf::TPDFDocument> doc)
    : Doc(std::move(doc)), Store(std::make_unique<TDocumentStore>(*Doc)) {}

pdf::TPDFForm* TEngineDocument::GetForm() {
  if (!FormLoaded) {
    FormLoaded = true;
    Form = pdf::LoadForm(Doc->GetCatalog(), *Store);
    // Setting a value rebuilds the widgets' appearances.
    if (Form != nullptr) Form->SetAppearanceBuilder(&pdf::WidgetAppearanceBuilder());
  }
  return Form.get();
}

}  // namespace quarvel::engine
