// Counting and locating pages.
#include "pdf/document/page_tree.h"

#include <algorithm>
#include <climits>
#include <unordered_set>

#include "pdf/document/page_walk.h"
#include "base/limits.h"
#include "pdf/syntax/structure.h"

namespace quarvel::pdf {

using pagewalk::KidsOf;
using pagewalk::KindOf;
using pagewalk::TNodeKind;

namespace {

// The object number a warning names: -1 for a direct object.
int32_t ObjNumOf(const TPDFObject* obj) { return obj != nullptr && obj->IsIndirect() ? obj->IndObjNum() : -1; }

}  // namespace

// With a null root FStructure is null as well. The page count is then 0 and Locate finds nothing,
// so the methods here that create objects return before they use it.
TPDFPageTree::TPDFPageTree(TPDFDictionary* root, int64_t objectCount)
    : FRoot(root), FStructure(root != nullptr ? root->GetOwner() : nullptr), FObjectCount(objectCount) {}

TPDFArray* TPDFPageTree::KidsArray() const { return FRoot != nullptr ? KidsOf(*FRoot) : nullptr; }

int TPDFPageTree::GetPageCount() {
  if (!FCountDecided) DecideCount();
  return FCount;
}

// Tries the cheap checks first and walks the whole tree only when they fail. The flag is set at
// the start, so the outcome, even 0, stands until ForgetPages.
void TPDFPageTree::DecideCount() {
  FCountDecided = true;
  FCount = 0;
  if (FRoot == nullptr) return;
  const auto* count = PDFCast<TPDFNumeric>(FRoot->FindValueByKeyName("Count", true));
  // -1 stands for a missing Count: it is never believable and never equals the pages found, so the
  // repair warning is given.
  const double c = count != nullptr ? count->AsDouble() : -1;
  const TPDFArray* kids = KidsArray();
  // The upper bound also makes the cast to int below valid.
  const bool believable = c >= 0 && c <= INT32_MAX && (FObjectCount <= 0 || c <= double(FObjectCount));
  if (believable && kids != nullptr) {
    const int declared = static_cast<int>(c);
    // A flat tree: as many kids as the Count says, accepted without opening them.
    if (kids->GetCount() == declared) {
      FCount = declared;
      return;
    }
    // One level down: the kids' own counts must add up to the root's.
    int64_t sum = 0;
    // With Count 10 and kids of one page and two nodes counting 4 and 5, the sum is 1 + 4 + 5 = 10
    // and the Count stands. Deeper levels are not read.
    for (TPDFObject* item : kids->Items()) {
      const auto* kid = PDFCast<TPDFDictionary>(PDFCast<TPDFIndRef>(item) != nullptr ? FollowRef(item) : nullptr);
      if (kid == nullptr) continue;
      const TNodeKind kind = KindOf(*kid);
      if (kind == TNodeKind::nkPage) {
        ++sum;
      } else if (kind == TNodeKind::nkPages) {
        const auto* sub = PDFCast<TPDFNumeric>(kid->FindValueByKeyName("Count", true));
        // The cap keeps the cast in range and the sum far from overflow, whatever number the file
        // holds. A negative Count adds nothing.
        sum += sub != nullptr && sub->AsDouble() > 0 ? static_cast<int64_t>(std::min(sub->AsDouble(), 1e12)) : 0;
      }
    }
    if (sum == declared && declared > 0) {
      FCount = declared;
      return;
    }
  }
  EnumeratePages();
  FCount = static_cast<int>(FAllPages.size());
  if (c != FCount) diag::Warn(FDiagnostics, diag::TWarningKind::wkPageTreeRepaired, ObjNumOf(FRoot), -1);
}

// Walks the tree depth first with its own stack instead of recursion, so Kids [A, node[B, C], D]
// lists A, B, C, D. Each entry keeps the node it was found in as its parent, whatever the page's
// own Parent says.
void TPDFPageTree::EnumeratePages() {
  FEnumerated = true;
  FAllPages.clear();
  TPDFArray* rootKids = KidsArray();
  if (rootKids == nullptr) return;
  struct TFrame {
    TPDFArray* Kids;
    TPDFDictionary* Node;
    int Next;
  };
  // Holds nodes and Kids arrays alike, since two different nodes can share one array. Pages are
  // not entered here, so a page listed twice counts twice.
  std::unordered_set<const TPDFObject*> visited{rootKids, FRoot};
  std::vector<TFrame> stack{{rootKids, FRoot, 0}};
  while (!stack.empty()) {
    TFrame& top = stack.back();
    if (top.Next >= top.Kids->GetCount()) {
      stack.pop_back();
      continue;
    }
    // Next moves on before the kid is handled, so the walk resumes behind it. The push_back below
    // may move the frames, after which top must not be used.
    TPDFObject* item = top.Kids->GetItem(top.Next++);
    auto* ref = PDFCast<TPDFIndRef>(item);
    auto* kid = PDFCast<TPDFDictionary>(ref != nullptr ? ref->Obj() : nullptr);
    if (kid == nullptr) {
      diag::Warn(FDiagnostics, diag::TWarningKind::wkPageTreeRepaired, ref != nullptr ? ref->ObjNum() : -1, -1);
      continue;
    }
    const TNodeKind kind = KindOf(*kid);
    if (kind == TNodeKind::nkPage) {
      FAllPages.push_back({kid, ref, top.Node});
    } else if (kind == TNodeKind::nkPages) {
      // A node at the limit is reported and skipped, while its siblings are still walked.
      if (static_cast<int>(stack.size()) >= limits::kMaxPageTreeDepth) {
        diag::LimitHit(FDiagnostics, limits::kMaxPageTreeDepth, ObjNumOf(kid), -1);
        continue;
      }
      TPDFArray* sub = KidsOf(*kid);
      if (sub != nullptr && visited.insert(kid).second && visited.insert(sub).second) {
        stack.push_back({sub, kid, 0});
      } else if (sub != nullptr) {
        // A node met again: the tree loops.
        diag::Warn(FDiagnostics, diag::TWarningKind::wkPageTreeRepaired, ObjNumOf(kid), -1);
      }
    }
  }
}

const TPDFPageTree::TLocated* TPDFPageTree::Known(int pageNum) const {
  const auto it = FKnownPages.find(pageNum);
  return it != FKnownPages.end() ? &it->second : nullptr;
}

// Goes from cheap to costly: pages already located, the flat lookup, the walk by counts, the full
// list. Once the list exists the two lookups are no longer tried. Only hits are remembered, and
// the range check bounds the keys by the page count.
TPDFPageTree::TLocated TPDFPageTree::Locate(int pageNum) {
  if (pageNum < 1 || pageNum > GetPageCount()) return {};
  if (const TLocated* known = Known(pageNum)) return *known;
  TLocated found;
  if (!FEnumerated) {
    found = LocateFlat(pageNum);
    if (found.Page == nullptr) found = LocateByCounts(pageNum);
    // Counts inside the tree may lie: then the pages are listed as found.
    if (found.Page == nullptr) EnumeratePages();
  }
  if (FEnumerated && found.Page == nullptr && pageNum <= static_cast<int>(FAllPages.size())) {
    found = FAllPages[pageNum - 1];
  }
  if (found.Page != nullptr) FKnownPages[pageNum] = found;
  return found;
}

// Works only when the root's Count equals its number of kids; page 2 is then item 1. Locate has
// already checked the range, which also means FRoot is not null. A kid that is neither typed Page
// nor has Contents gives an empty result, and the next method tries.
TPDFPageTree::TLocated TPDFPageTree::LocateFlat(int pageNum) {
  TPDFArray* kids = KidsArray();
  const auto* count = PDFCast<TPDFNumeric>(FRoot->FindValueByKeyName("Count", true));
  if (kids == nullptr || count == nullptr || count->AsDouble() != kids->GetCount()) return {};
  auto* ref = PDFCast<TPDFIndRef>(kids->GetItem(pageNum - 1));
  auto* page = PDFCast<TPDFDictionary>(ref != nullptr ? ref->Obj() : nullptr);
  if (page == nullptr || (page->DictType() != "Page" && page->FindIndexByKeyName("Contents") < 0)) return {};
  return {page, ref, FRoot};
}

// Descends to the page, skipping whole subtrees by their Count. For page 6 under a page and nodes
// of 4 and 5: passed becomes 1, then 5 as 1 + 4 < 6; 5 + 5 reaches 6, so the last node is entered
// and its first page is the one.
TPDFPageTree::TLocated TPDFPageTree::LocateByCounts(int pageNum) {
  TPDFArray* kids = KidsArray();
  TPDFDictionary* node = FRoot;
  if (kids == nullptr) return {};
  std::unordered_set<const TPDFArray*> entered{kids};
  int64_t passed = 0;
  for (int depth = 0; depth < limits::kMaxPageTreeDepth; ++depth) {
    TPDFArray* next = nullptr;
    for (TPDFObject* item : kids->Items()) {
      auto* ref = PDFCast<TPDFIndRef>(item);
      auto* kid = PDFCast<TPDFDictionary>(ref != nullptr ? ref->Obj() : nullptr);
      if (kid == nullptr) continue;
      const TNodeKind kind = KindOf(*kid);
      if (kind == TNodeKind::nkPage) {
        if (++passed == pageNum) return {kid, ref, node};
      } else if (kind == TNodeKind::nkPages) {
        const auto* count = PDFCast<TPDFNumeric>(kid->FindValueByKeyName("Count", true));
        const double c = count != nullptr && count->AsDouble() > 0 ? count->AsDouble() : 0;
        // passed is below pageNum here, so a node with no positive Count is skipped. The
        // comparison also keeps c below pageNum, which makes the cast valid.
        if (double(passed) + c < pageNum) {
          passed += static_cast<int64_t>(c);
          continue;
        }
        next = KidsOf(*kid);
        // A Kids array met before means a loop; the empty result sends Locate on to the full list.
        if (next == nullptr || !entered.insert(next).second) return {};
        node = kid;
        break;
      }
    }
    if (next == nullptr) return {};
    kids = next;
  }
  return {};
}

TPDFDictionary* TPDFPageTree::GetPage(int pageNum) { return Locate(pageNum).Page; }

// Builds a new reference from the numbers and does not hand out the Kids item itself.
TPDFIndRef* TPDFPageTree::GetPageRef(int pageNum) {
  const TLocated located = Locate(pageNum);
  if (located.Ref == nullptr) return nullptr;
  return FStructure->NewIndirectRef(located.Ref->ObjNum(), located.Ref->GenNum());
}

// Compares object and generation numbers, not pointers, as equal references can be separate
// objects. A flat tree is searched directly in Kids; otherwise pages are located one by one, which
// also fills FKnownPages for later calls.
int TPDFPageTree::FindPage(const TPDFIndRef* ref) {
  if (ref == nullptr || FRoot == nullptr) return 0;
  const int count = GetPageCount();
  if (const TPDFArray* kids = KidsArray(); kids != nullptr && kids->GetCount() == count) {
    for (int i = 0; i < count; ++i) {
      const auto* item = PDFCast<TPDFIndRef>(kids->GetItem(i));
      if (item != nullptr && item->ObjNum() == ref->ObjNum() && item->GenNum() == ref->GenNum()) return i + 1;
    }
  }
  for (int i = 1; i <= count; ++i) {
    const TLocated located = Locate(i);
    if (located.Ref != nullptr && located.Ref->ObjNum() == ref->ObjNum() && located.Ref->GenNum() == ref->GenNum()) {
      return i;
    }
    if (located.Page == nullptr) break;  // no real pages beyond this one
  }
  return 0;
}

// Changes the number object in place. The caches are dropped even when there is no Count to
// change, and the next GetPageCount checks the new value like one read from the file.
void TPDFPageTree::SetPageCount(int count) {
  if (auto* number = PDFCast<TPDFNumeric>(FRoot != nullptr ? FRoot->FindValueByKeyName("Count", true) : nullptr)) {
    number->SetTo(count);
  }
  ForgetPages();
}

// FCount keeps its old value, so it must be read through GetPageCount. The current page and its
// streams are untouched; SetPage has to be called to renew them.
void TPDFPageTree::ForgetPages() {
  FKnownPages.clear();
  FAllPages.clear();
  FEnumerated = false;
  FCountDecided = false;
}

}  // namespace quarvel::pdf
