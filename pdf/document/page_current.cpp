// The current page: selecting it, its content streams and drawing layer,
// and the values it has or inherits (boxes, size, rotation, resources).
#include <cmath>

#include "pdf/document/page_tree.h"
#include "pdf/document/page_walk.h"
#include "pdf/syntax/rectangle.h"
#include "pdf/syntax/structure.h"

namespace quarvel::pdf {
namespace {

using pagewalk::WalkUp;

// A stream made by the engine to draw on carries this marker.
constexpr TBytesView kLayerKey = "LC";
// NewLayer writes this name and IsLayer compares against it, so a changed value would leave layers
// in existing files unrecognized and give each such page another one.
constexpr TBytesView kLayerMark = "kzLr";
// A drawing layer holding more data than this gets a fresh one after it.
constexpr size_t kMaxLayerReuseBytes = 500000;

// The mark has to be a name object; any other type under the key leaves the stream an ordinary
// one.
bool IsLayer(const TPDFStream& stream) {
  const auto* mark = PDFCast<TPDFName>(stream.GetDictionary()->FindValueByKeyName(kLayerKey, true));
  return mark != nullptr && mark->GetValue() == kLayerMark;
}

// Makes obj an indirect object and returns a fresh reference to it. On null the object has no
// number, so callers must leave it out of the page.
TPDFIndRef* Register(TPDFStructure& s, TPDFObject* obj) {
  int32_t objNum = 0;
  int32_t genNum = 0;
  if (!s.RegisterIndObj(obj, objNum, genNum)) return nullptr;
  return s.NewIndirectRef(objNum, genNum);
}

TPDFStream* NewEmptyStream(TPDFStructure& s) {
  TPDFStream* stream = s.NewStreamWithDict(TBytes(), nullptr);
  stream->SetStream(TBytes());
  return stream;
}

// A missing or non-numeric item counts as 0, so [0 0 /X 792] yields width 0 and ComputeSize falls
// back to the default size.
double NumberAt(const TPDFArray& array, int index) {
  const auto* number = PDFCast<TPDFNumeric>(FollowRef(array.GetItem(index)));
  return number != nullptr ? number->AsDouble() : 0;
}

// A box array found on dict: four items at least.
TPDFArray* MediaBoxOn(TPDFDictionary* dict) {
  // A shorter array counts as no box at all, which lets the search go on to the parent node and
  // keeps indexes 0 to 3 valid for NumberAt.
  auto* box = PDFCast<TPDFArray>(dict->FindValueByKeyName("MediaBox", true));
  return box != nullptr && box->GetCount() >= 4 ? box : nullptr;
}

}  // namespace

// With page 3 of 5 current, SetPage(9) selects page 3 again and prepares it anew. Before any
// selection FPage is 0, which Locate refuses, so the result is false.
bool TPDFPageTree::SetPage(int pageNum) {
  FGotSize = false;
  const int target = pageNum >= 1 && pageNum <= GetPageCount() ? pageNum : FPage;
  const TLocated located = Locate(target);
  if (located.Page == nullptr) {
    FPageDict = nullptr;
    return false;
  }
  // Assigned only once the page is found, so a failed call keeps the number that later calls fall
  // back to.
  FPage = target;
  FPageDict = located.Page;
  FParentNode = located.Parent;
  FPagePointer = located.Ref;
  FPageContent.clear();
  FAnnots = PDFCast<TPDFArray>(FPageDict->FindValueByKeyName("Annots", true));
  // Appends to FPageContent, hence the clear above; without it the former page's streams would
  // stay in the list. The access handler runs last and sees a prepared page.
  PrepareContents();
  if (FOnPageAccess) FOnPageAccess(FPageDict);
  return true;
}

// The layer is still a direct object here; the caller has to register it before an array can refer
// to it.
TPDFStream* TPDFPageTree::NewLayer() {
  TPDFStream* layer = NewEmptyStream(*FStructure);
  layer->GetDictionary()->Add(kLayerKey, FStructure->NewCommonName(kLayerMark));
  return layer;
}

void TPDFPageTree::PrepareContents() {
  TPDFStructure& s = *FStructure;
  // Read without resolving, because a reference to a single stream must be kept as it is and
  // wrapped in an array.
  TPDFObject* contents = FPageDict->FindValueByKeyName("Contents");
  auto* array = PDFCast<TPDFArray>(contents);
  if (auto* ref = PDFCast<TPDFIndRef>(contents)) {
    array = PDFCast<TPDFArray>(ref->Obj());
    if (array == nullptr) {
      array = s.NewArray({ref});
      FPageDict->Add("Contents", array);
    }
  } else if (array == nullptr) {
    // Contents that is missing, or is neither a reference nor an array, starts over as an empty
    // array.
    array = s.NewArray();
    FPageDict->Add("Contents", array);
  }
  const auto* last = PDFCast<TPDFStream>(FollowRef(array->GetItem(array->GetCount() - 1)));
  // Reusing a marked last stream keeps the array from growing each time the page is selected. A
  // layer of exactly 500000 bytes is still reused; one byte more brings a new one. It goes at the
  // end because content streams paint in array order, so new drawing lands on top.
  if (last == nullptr || !IsLayer(*last) || last->GetStream().size() > kMaxLayerReuseBytes) {
    if (TPDFIndRef* layer = Register(s, NewLayer())) array->Add(layer);
  }
  // Runs after the layer was added so that the layer becomes the last entry of FPageContent. An
  // item that is no stream is replaced by an empty one, which keeps list and array positions equal
  // unless registration fails and the item is skipped.
  for (int i = 0; i < array->GetCount(); ++i) {
    auto* stream = PDFCast<TPDFStream>(FollowRef(array->GetItem(i)));
    if (stream == nullptr) {
      stream = NewEmptyStream(s);
      TPDFIndRef* ref = Register(s, stream);
      if (ref == nullptr) continue;
      array->Replace(i, ref);
    }
    FPageContent.push_back(stream);
  }
}

TPDFIndRef* TPDFPageTree::PageRef() const {
  if (FPageDict == nullptr || !FPageDict->IsIndirect()) return nullptr;
  return FStructure->NewIndirectRef(FPageDict->IndObjNum(), FPageDict->IndGenNum());
}

TPDFObject* TPDFPageTree::GetPageInheritedValue(TBytesView key) const {
  return WalkUp(FPageDict, [key](TPDFDictionary* node) { return node->FindValueByKeyName(key, true); });
}

// The stored value is returned as it is, not brought into 0 to 359: a Rotate of -90 gives -90.
int TPDFPageTree::PageRotation() const {
  const auto* rotate = PDFCast<TPDFNumeric>(GetPageInheritedValue("Rotate"));
  return rotate != nullptr ? rotate->AsInteger() : 0;
}

double TPDFPageTree::GetPageWidth() {
  ComputeSize();
  return FPageWidth;
}

double TPDFPageTree::GetPageHeight() {
  ComputeSize();
  return FPageHeight;
}

// The result holds until SetPage or RemovePageBox clears FGotSize; a MediaBox edited by other
// means is not noticed before that.
void TPDFPageTree::ComputeSize() {
  if (FGotSize) return;
  FGotSize = true;
  FPageWidth = kDefaultWidth;
  FPageHeight = kDefaultHeight;
  if (FPageDict == nullptr) return;
  if (const TPDFArray* box = WalkUp(FPageDict, MediaBoxOn)) {
    // An empty box is the default size, as viewers show such a page.
    const double width = std::fabs(NumberAt(*box, 0) - NumberAt(*box, 2));
    const double height = std::fabs(NumberAt(*box, 3) - NumberAt(*box, 1));
    // Corners may come in either order: [0 0 595 842] and [595 842 0 0] both give 595 by 842. If
    // one side is zero or not finite, both keep their defaults.
    if (width > 0 && height > 0 && std::isfinite(width) && std::isfinite(height)) {
      FPageWidth = width;
      FPageHeight = height;
    }
    return;
  }
  // No MediaBox anywhere: the root's size or the default, written onto the
  // page so that every later reader sees the same size.
  if (const TPDFArray* rootBox = FRoot != nullptr ? MediaBoxOn(FRoot) : nullptr) {
    FPageWidth = std::fabs(NumberAt(*rootBox, 0) - NumberAt(*rootBox, 2));
    FPageHeight = std::fabs(NumberAt(*rootBox, 1) - NumberAt(*rootBox, 3));
  }
  const double box[4] = {0, 0, FPageWidth, FPageHeight};
  // The page may still hold an entry that MediaBoxOn turned down, such as one with three items; it
  // goes before the new box is added.
  FPageDict->DeleteEntryByKeyName("MediaBox");
  FPageDict->Add("MediaBox", FStructure->NewDoubleArray(box));
}

// Looks at the page alone, so an inherited box gives 0.
int TPDFPageTree::HasPageBox(TBytesView boxName) const {
  if (FPageDict == nullptr) return 0;
  TPDFObject* value = FPageDict->FindValueByKeyName(boxName);
  if (PDFCast<TPDFArray>(value) != nullptr) return 1;
  if (PDFCast<TPDFIndRef>(value) != nullptr && PDFCast<TPDFArray>(FollowRef(value)) != nullptr) return 2;
  return 0;
}

// A box that is not a proper rectangle is passed over, and the search continues with the parent.
TPDFObject* TPDFPageTree::FindBox(TBytesView key) const {
  return WalkUp(FPageDict, [key](TPDFDictionary* node) -> TPDFArray* {
    auto* box = PDFCast<TPDFArray>(node->FindValueByKeyName(key, true));
    return box != nullptr && TPDFRectangle(box).IsRectangle() ? box : nullptr;
  });
}

// For "TrimBox" the order is TrimBox, CropBox, MediaBox. Each name is searched up the whole Parent
// chain before the next is tried, so an inherited CropBox wins over the page's own MediaBox.
double TPDFPageTree::PageBoxProperties(TBytesView boxName, int dimension) const {
  TBytesView order[3] = {boxName, "CropBox", "MediaBox"};
  int count = 3;
  if (boxName == "MediaBox") {
    count = 1;
  } else if (boxName == "CropBox") {
    order[1] = "MediaBox";
    count = 2;
  }
  for (int i = 0; i < count; ++i) {
    if (auto* box = PDFCast<TPDFArray>(FindBox(order[i]))) return TPDFRectangle(box).GetDimension(dimension);
  }
  return 0;
}

// Only a direct array is removed; a box held by reference (HasPageBox 2) stays and gives false.
// The size is computed again because the key may have been MediaBox, and that computation can
// write a new MediaBox onto the page.
bool TPDFPageTree::RemovePageBox(TBytesView key) {
  if (FPageDict == nullptr || PDFCast<TPDFArray>(FPageDict->FindValueByKeyName(key)) == nullptr) return false;
  FPageDict->DeleteEntryByKeyName(key);
  FGotSize = false;
  return true;
}

// An inherited dictionary is returned itself, not copied, so a change to it reaches every page
// that inherits it. An own entry that is no dictionary leads to a fresh one, without a look at the
// parents.
TPDFDictionary* TPDFPageTree::GetResources() {
  if (FPageDict == nullptr) return nullptr;
  TPDFObject* own = FPageDict->FindValueByKeyName("Resources");
  if (own == nullptr) {
    // Resources are inherited from the nodes above the page.
    if (auto* inherited = PDFCast<TPDFDictionary>(GetPageInheritedValue("Resources"))) return inherited;
  } else if (auto* dict = PDFCast<TPDFDictionary>(FollowRef(own))) {
    return dict;
  }
  TPDFDictionary* fresh = FStructure->NewDictionary();
  FPageDict->Add("Resources", fresh);
  return fresh;
}

// Read from the page alone, never from its parents; 1.0 when missing or not a number.
double TPDFPageTree::UserUnit() const {
  const auto* unit = PDFCast<TPDFNumeric>(FPageDict != nullptr ? FPageDict->FindValueByKeyName("UserUnit", true) : nullptr);
  return unit != nullptr ? unit->AsDouble() : 1.0;
}

}  // namespace quarvel::pdf
