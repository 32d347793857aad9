// TPDFPageTree: page-number access to the pages of one document: the page
// count, the page dictionary for a number, the current page with its
// content streams, inherited attributes, page boxes with their fallbacks,
// and the reverse lookup from a reference to a page number.
//
// Nothing in the tree is trusted: a Count that the tree cannot hold is
// replaced by the pages really found, walks down Kids and up Parent end on
// cycles and at limits::kMaxPageTreeDepth, and no storage grows with a
// number read from the file.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "base/diagnostics.h"
#include "base/bytes.h"

namespace quarvel::pdf {

class TPDFArray;
class TPDFDictionary;
class TPDFIndRef;
class TPDFObject;
class TPDFStream;
class TPDFStructure;

class TPDFPageTree {
 public:
  // Default size of a page that has no MediaBox anywhere.
  static constexpr double kDefaultWidth = 612;
  static constexpr double kDefaultHeight = 792;

  // root: the catalog's Pages dictionary, or nullptr for a tree without
  // pages. objectCount bounds a believable page count (each page is an
  // object of its own); 0 means no bound.
  explicit TPDFPageTree(TPDFDictionary* root = nullptr, int64_t objectCount = 0);
  TPDFPageTree(const TPDFPageTree&) = delete;
  TPDFPageTree& operator=(const TPDFPageTree&) = delete;

  TPDFDictionary* Root() const { return FRoot; }
  // The root's Kids when it is an array.
  TPDFArray* KidsArray() const;

  int GetPageCount();
  // The page dictionary of page pageNum (from 1), or nullptr.
  TPDFDictionary* GetPage(int pageNum);
  // A new reference to page pageNum, or nullptr (also for a page that is
  // not an indirect object).
  TPDFIndRef* GetPageRef(int pageNum);
  // The number of the page ref names, 0 when none.
  int FindPage(const TPDFIndRef* ref);
  // Overwrites the root's Count when it is a number.
  void SetPageCount(int count);
  // Forgets every located page (after the page list changed).
  void ForgetPages();

  // Makes a page current; a number outside 1..count keeps the current one.
  // The page's Contents becomes an array of streams ending in a drawing
  // layer (an empty stream marked LC /kzLr), made when missing. False when
  // no page could be selected.
  bool SetPage(int pageNum);
  // Loops, kids that are no page nodes, counts that lie and trees deeper
  // than the limit are reported here (borrowed, may be null).
  void SetDiagnostics(diag::TDiagnostics* sink) { FDiagnostics = sink; }
  int CurrentPage() const { return FPage; }
  TPDFDictionary* CurrentPageDict() const { return FPageDict; }
  // A new reference to the current page, or nullptr.
  TPDFIndRef* PageRef() const;
  const std::vector<TPDFStream*>& PageContent() const { return FPageContent; }
  int LayerCount() const { return static_cast<int>(FPageContent.size()); }
  // The current page's Annots when it is an array.
  TPDFArray* Annots() const { return FAnnots; }
  void SetOnPageAccess(std::function<void(TPDFDictionary*)> handler) { FOnPageAccess = std::move(handler); }

  // Values of the current page, looked up on the page and then up its
  // Parent chain.
  TPDFObject* GetPageInheritedValue(TBytesView key) const;
  // Rotate as an integer, 0 when missing or not a number.
  int PageRotation() const;
  double GetPageWidth();
  double GetPageHeight();
  // 1 the page has the box as an array, 2 as a reference to an array, 0
  // otherwise.
  int HasPageBox(TBytesView boxName) const;
  // Dimension d (0 left, 1 top, 2 width, 3 height, 4 right, 5 bottom) of a
  // box: "MediaBox"; "CropBox", else MediaBox; any other box, else
  // CropBox, else MediaBox. 0 when none is usable.
  double PageBoxProperties(TBytesView boxName, int dimension) const;
  // True when the page had that box as an array and it was removed.
  bool RemovePageBox(TBytesView key);
  // The page's resource dictionary; made when missing or not a dictionary.
  TPDFDictionary* GetResources();
  double UserUnit() const;

 private:
  struct TLocated {
    TPDFDictionary* Page = nullptr;
    TPDFIndRef* Ref = nullptr;        // the Kids item that named it
    TPDFDictionary* Parent = nullptr;  // the node it was found in
  };

  void DecideCount();
  TLocated Locate(int pageNum);
  TLocated LocateFlat(int pageNum);
  TLocated LocateByCounts(int pageNum);
  void EnumeratePages();
  const TLocated* Known(int pageNum) const;
  TPDFObject* FindBox(TBytesView key) const;
  void ComputeSize();
  void PrepareContents();
  TPDFStream* NewLayer();

  TPDFDictionary* FRoot;
  TPDFStructure* FStructure;
  int64_t FObjectCount;
  diag::TDiagnostics* FDiagnostics = nullptr;

  // The page count, decided once (until ForgetPages): the root's Count
  // when it is believable, else the number of pages really found.
  bool FCountDecided = false;
  int FCount = 0;
  bool FEnumerated = false;
  std::vector<TLocated> FAllPages;  // every page in order, once enumerated
  std::unordered_map<int, TLocated> FKnownPages;

  int FPage = 0;
  TPDFDictionary* FPageDict = nullptr;
  TPDFDictionary* FParentNode = nullptr;
  TPDFIndRef* FPagePointer = nullptr;
  std::vector<TPDFStream*> FPageContent;
  TPDFArray* FAnnots = nullptr;
  bool FGotSize = false;
  double FPageWidth = 0;
  double FPageHeight = 0;
  std::function<void(TPDFDictionary*)> FOnPageAccess;
};

}  // namespace quarvel::pdf
