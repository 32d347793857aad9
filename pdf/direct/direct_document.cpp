/*
 * Serves a file's objects by number, looking first in a map of replaced and new objects and then
 * in the reader. The constructor gives the reader and the local structure one lookup into that
 * order, then caches the catalog's dictionaries, from which the page count and the form are taken.
 * Changes enter the map through ReplaceObject and AddNewObject, and a save fetches each object
 * through ObjectForSaving.
 */
#include "pdf/direct/direct_document.h"

#include <algorithm>

#include "pdf/document/object_copy.h"
#include "pdf/direct/direct_info.h"
#include "pdf/direct/direct_reader.h"
#include "base/limits.h"

namespace quarvel::pdf {
namespace {

TPDFRefNum RefNum(const TPDFIndRef* ref) {
  return ref != nullptr ? TPDFRefNum{ref->ObjNum(), ref->GenNum()} : TPDFRefNum{};
}

}  // namespace

TSmartPDFDocument::TSmartPDFDocument(TSmartPDFReader& reader, TSmartPDFInfo& info)
    : FReader(reader), FSmartInfo(info), FLocalStructure(std::make_unique<TPDFStructure>()) {
  // The generation is ignored here: references 12 0 and 12 3 reach the same object.
  const TIndObjLookupEvent lookup = [this](TPDFIndRef*, int32_t objNum, int32_t) { return GetObject(objNum); };
  FLocalStructure->SetOnIndObjLookup(lookup);
  FReader.SetLookup(lookup);
  LoadCatalog();
}

// The reader outlives the document and its lookup captures this, so it has to be cleared.
TSmartPDFDocument::~TSmartPDFDocument() { FReader.SetLookup(nullptr); }

TPDFObject* TSmartPDFDocument::Deref(TPDFObject* obj) {
  if (const auto* ref = PDFCast<TPDFIndRef>(obj)) return GetObject(ref->ObjNum());
  return obj;
}

// The first value that resolves ends the search even when it is no dictionary: the result is then
// nullptr and older trailers are not asked.
TPDFDictionary* TSmartPDFDocument::FindTrailerDict(TBytesView key) {
  for (TPDFDictionary* trailer : FReader.PreviousTrailers()) {
    if (TPDFObject* value = Deref(trailer->FindValueByKeyName(key))) return PDFCast<TPDFDictionary>(value);
  }
  return nullptr;
}

void TSmartPDFDocument::LoadCatalog() {
  FRootRef = RefNum(FReader.FindDictRef("Root"));
  FRootDict = FindTrailerDict("Root");
  FInfoRef = RefNum(FReader.FindDictRef("Info"));
  FInfoDict = FindTrailerDict("Info");
  // PartialDecrypt runs this again, so old values are cleared before the early return for a
  // missing root.
  FPagesRef = {};
  FPagesDict = nullptr;
  FAcroFormRef = {};
  FAcroFormDict = nullptr;
  if (FRootDict == nullptr) return;
  // Only a page tree root given by reference counts.
  if (const auto* pages = PDFCast<TPDFIndRef>(FRootDict->FindValueByKeyName("Pages"))) {
    FPagesRef = RefNum(pages);
    FPagesDict = PDFCast<TPDFDictionary>(GetObject(pages->ObjNum()));
  }
  // The form may be direct or a reference. The reference stays set only when it led to a
  // dictionary, because Form() decides by it which way to fetch the form.
  TPDFObject* form = FRootDict->FindValueByKeyName("AcroForm");
  FAcroFormRef = RefNum(PDFCast<TPDFIndRef>(form));
  FAcroFormDict = PDFCast<TPDFDictionary>(Deref(form));
  if (FAcroFormDict == nullptr) FAcroFormRef = {};
}

int32_t TSmartPDFDocument::PageCount() {
  // A page tree root given directly was not taken by LoadCatalog, so it counts as 1 page too,
  // whatever its Count says.
  if (FPagesDict == nullptr) return 1;
  const auto* count = PDFCast<TPDFNumeric>(Deref(FPagesDict->FindValueByKeyName("Count")));
  if (count == nullptr) return 1;
  return std::max(count->AsInteger(), 0);
}

int32_t TSmartPDFDocument::ObjectCount() const {
  // The map is ordered, so its last key is the highest. With 40 from the reader and an own object
  // 42 the result is 42, and AddNewObject takes 43.
  const int32_t own = FNewObjects.empty() ? 0 : FNewObjects.rbegin()->first;
  return std::max(FReader.GetObjectCount(), own);
}

TPDFObject* TSmartPDFDocument::GetObject(int32_t objNum, TPDFStructure* structure) {
  if (const auto it = FNewObjects.find(objNum); it != FNewObjects.end()) {
    TPDFObject* obj = it->second;
    // With a structure given, the caller gets a copy in it and can't alter the stored object;
    // streams are handed out uncopied.
    if (structure != nullptr && PDFCast<TPDFStream>(obj) == nullptr) return CopyObject(obj, *structure);
    return obj;
  }
  return FReader.GetObject(objNum, structure);
}

int32_t TSmartPDFDocument::GetGenNum(int32_t objNum) const { return FReader.GetGenNum(objNum); }

TPDFObject* TSmartPDFDocument::ObjectForSaving(int32_t objNum, TPDFStructure& scratch) {
  const auto it = FNewObjects.find(objNum);
  TPDFObject* obj = it != FNewObjects.end() ? it->second : FReader.GetRawObject(objNum, scratch);
  if (obj == nullptr) return nullptr;
  // Members of object streams were decrypted with their stream; written as
  // objects of their own they take their own keys.
  if (FSmartInfo.State() == spEncrypted && FReader.IsCompact(objNum)) {
    obj = FSmartInfo.EncryptedCopy(obj, objNum, GetGenNum(objNum), scratch);
  }
  if (auto* stream = PDFCast<TPDFStream>(obj)) MatchStreamLength(stream);
  return obj;
}

// A stream's Length that does not tell the size of the data it is written
// with (short or overlong in the file, or unusable) becomes that size.
void TSmartPDFDocument::MatchStreamLength(TPDFStream* stream) {
  TPDFDictionary* dict = stream->GetDictionary();
  const auto size = static_cast<double>(stream->GetStream().size());
  const auto* length = PDFCast<TPDFNumeric>(Deref(dict->FindValueByKeyName("Length")));
  if (length != nullptr && length->AsDouble() == size) return;
  // A Length of 100 on 120 bytes becomes 120. A Length given by reference is replaced by a direct
  // number, and the object it referred to is left alone.
  dict->Add("Length", dict->GetOwner()->NewNumeric(size));
}

void TSmartPDFDocument::ReplaceObject(int32_t objNum, TPDFObject* obj) { FNewObjects[objNum] = obj; }

int32_t TSmartPDFDocument::AddNewObject(TPDFObject* obj) {
  const int32_t objNum = ObjectCount() + 1;
  // With the number range used up nothing is stored and 0 is returned, which callers must check.
  if (objNum > limits::kMaxObjectNumber) return 0;
  FNewObjects[objNum] = obj;
  obj->Own(objNum, 0);
  return objNum;
}

TPDFForm* TSmartPDFDocument::Form() {
  if (!FFormLoaded) {
    // Set before the search, so a file without a form is searched only once.
    FFormLoaded = true;
    TPDFDictionary* dict = FAcroFormDict;
    // Fetched through FindObject to pin it: the form then meets this same pointer whenever it
    // looks up the number.
    if (FAcroFormRef.IsSet()) dict = PDFCast<TPDFDictionary>(FindObject(FAcroFormRef.ObjNum, FAcroFormRef.GenNum));
    if (dict != nullptr) {
      FAcroForm = std::make_unique<TPDFForm>(*this);
      FAcroForm->Load(dict);
    }
  }
  return FAcroForm.get();
}

TPDFObject* TSmartPDFDocument::FindObject(int32_t objNum, int32_t) {
  if (const auto it = FNewObjects.find(objNum); it != FNewObjects.end()) return it->second;
  if (const auto it = FPinned.find(objNum); it != FPinned.end()) return it->second;
  TPDFObject* obj = FReader.GetObject(objNum);
  // Pinning makes later calls return the same pointer. A missing object is not remembered, so it
  // is asked for again.
  if (obj != nullptr) FPinned.emplace(objNum, obj);
  return obj;
}

TPDFRefNum TSmartPDFDocument::AddIndirect(TPDFObject* obj) {
  if (obj == nullptr) return {};
  return {AddNewObject(obj), 0};
}

void TSmartPDFDocument::MarkChanged(TPDFRefNum ref) {
  // The object handed out earlier goes into the map itself, not a copy, so edits made in place are
  // what gets saved.
  if (TPDFObject* obj = FindObject(ref.ObjNum, ref.GenNum)) ReplaceObject(ref.ObjNum, obj);
}

}  // namespace quarvel::pdf
