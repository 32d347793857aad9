// A loaded document seen as an object store, for the form code, and the
// form that belongs to it (built on first use).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pdf/document/document.h"
#include "pdf/forms/forms.h"

namespace quarvel::engine {

class TDocumentStore final : public pdf::TPDFObjectStore {
 public:
  explicit TDocumentStore(pdf::TPDFDocument& doc) : FDoc(doc) {}
  pdf::TPDFStructure& Structure() override { return FDoc.Structure(); }
  pdf::TPDFObject* FindObject(int32_t objNum, int32_t genNum) override {
    return FDoc.Resolve(objNum, genNum);
  }
  pdf::TPDFRefNum AddIndirect(pdf::TPDFObject* obj) override;
  void MarkChanged(pdf::TPDFRefNum ref) override;

 private:
  pdf::TPDFDocument& FDoc;
};

// One document of an engine with what the engine keeps beside it.
struct TEngineDocument {
  std::unique_ptr<pdf::TPDFDocument> Doc;
  std::unique_ptr<TDocumentStore> Store;
  std::unique_ptr<pdf::TPDFForm> Form;  // built on first use
  bool FormLoaded = false;
  bool UserModDate = false;  // ModDate was set by a caller
  // The blank document the engine makes so that it always has one: no
  // document a caller loaded or asked for.
  bool Placeholder = false;
  // Counts of the document's warnings as last reported, by position.
  std::vector<uint64_t> ReportedCounts;

  explicit TEngineDocument(std::unique_ptr<pdf::TPDFDocument> doc);
  // The interactive form, or nullptr when the document has none.
  pdf::TPDFForm* GetForm();
};

}  // namespace quarvel::engine
