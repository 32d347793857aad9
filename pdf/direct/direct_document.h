// TSmartPDFDocument: the document of a file opened for direct access: its
// catalog, page count and information dictionary, and the objects that
// replace or add to the file's objects. It is also the object store that
// the interactive form works through.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>

#include "pdf/forms/form.h"
#include "pdf/forms/object_store.h"
#include "pdf/syntax/structure.h"

namespace quarvel::pdf {

class TSmartPDFInfo;
class TSmartPDFReader;

class TSmartPDFDocument final : public TPDFObjectStore {
 public:
  // Reads the catalog, the page tree root, the information dictionary and
  // the AcroForm dictionary; reader and info must outlive the document.
  TSmartPDFDocument(TSmartPDFReader& reader, TSmartPDFInfo& info);
  ~TSmartPDFDocument() override;
  TSmartPDFDocument(const TSmartPDFDocument&) = delete;
  TSmartPDFDocument& operator=(const TSmartPDFDocument&) = delete;

  // Count of the page tree root; 1 without a root dictionary or a numeric
  // Count, 0 for a negative one. The tree is not walked.
  int32_t PageCount();
  // The highest object number of the file or of the document's own objects.
  int32_t ObjectCount() const;
  // A replaced or new object first, else the file's (see the reader).
  TPDFObject* GetObject(int32_t objNum, TPDFStructure* structure = nullptr);
  int32_t GetGenNum(int32_t objNum) const;
  // The object as it is written when saving: read into scratch, encrypted
  // for its own number when it comes out of an object stream of an
  // encrypted file. nullptr when there is none.
  TPDFObject* ObjectForSaving(int32_t objNum, TPDFStructure& scratch);

  // Sets an entry of the information dictionary, which is made (keeping
  // the entries of a direct one) when the file has no indirect one.
  void SetInformation(TBytesView key, TWideView value);
  bool UserModDate() const { return FUserModDate; }
  void SetUserModDate() { FUserModDate = true; }

  // Decrypts every object of the file in memory and drops Encrypt from the
  // trailer, for an encrypted file without a file identifier.
  void PartialDecrypt();
  // Gives the trailer an ID of two new, different identifiers.
  void SetFileID();

  // The interactive form, loaded when first asked for; nullptr without one.
  TPDFForm* Form();
  TPDFDictionary* RootDict() const { return FRootDict; }
  TPDFDictionary* InfoDict() const { return FInfoDict; }
  TPDFRefNum InfoRef() const { return FInfoRef; }

  // TPDFObjectStore. Objects handed out here keep their identity for the
  // document's life, so the form's walks recognise what they have seen.
  TPDFStructure& Structure() override { return *FLocalStructure; }
  TPDFObject* FindObject(int32_t objNum, int32_t genNum) override;
  TPDFRefNum AddIndirect(TPDFObject* obj) override;
  void MarkChanged(TPDFRefNum ref) override;

 private:
  void LoadCatalog();
  void ReplaceObject(int32_t objNum, TPDFObject* obj);
  int32_t AddNewObject(TPDFObject* obj);
  // obj with one reference followed through GetObject.
  TPDFObject* Deref(TPDFObject* obj);
  // A trailer entry resolved to a dictionary through GetObject: the newest
  // trailer first, then the older ones, until one yields an object.
  TPDFDictionary* FindTrailerDict(TBytesView key);
  void MatchStreamLength(TPDFStream* stream);

  TSmartPDFReader& FReader;
  TSmartPDFInfo& FSmartInfo;
  std::unique_ptr<TPDFStructure> FLocalStructure;
  TPDFRefNum FRootRef;
  TPDFDictionary* FRootDict = nullptr;
  TPDFRefNum FInfoRef;
  TPDFDictionary* FInfoDict = nullptr;
  TPDFRefNum FPagesRef;
  TPDFDictionary* FPagesDict = nullptr;
  TPDFRefNum FAcroFormRef;
  TPDFDictionary* FAcroFormDict = nullptr;
  std::unique_ptr<TPDFForm> FAcroForm;
  bool FFormLoaded = false;
  // Replaced and new objects, by number; they win over the file's.
  std::map<int32_t, TPDFObject*> FNewObjects;
  // Objects the store handed out, by number.
  std::unordered_map<int32_t, TPDFObject*> FPinned;
  bool FUserModDate = false;
};

}  // namespace quarvel::pdf
