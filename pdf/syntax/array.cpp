/*
 * Keeps an ordered list of object pointers and edits, compares and writes it. The array does not
 * own its elements: those taken out are purged, or left alone by ReplaceNoKill, but not deleted
 * here. Matching works either by pointer or by equality of the written PDF text. Writing, change
 * checks and shifting descend into the children with the depth raised by one.
 */
#include "pdf/syntax/array.h"

#include <algorithm>

namespace quarvel::pdf {
namespace {

// Arrays break their text into lines of about this many bytes.
constexpr size_t kArrayLineLength = 80;

}  // namespace

TPDFObject* TPDFArray::GetItem(int index) const {
  return index >= 0 && index < GetCount() ? FItems[index] : nullptr;
}

void TPDFArray::Add(TPDFObject* value) {
  FItems.push_back(value);
  SetChanged(true);
}

void TPDFArray::Insert(int index, TPDFObject* value) {
  // The upper bound is the count itself, and inserting there appends.
  if (index < 0 || index > GetCount()) return;
  FItems.insert(FItems.begin() + index, value);
  SetChanged(true);
}

void TPDFArray::Delete(int index) {
  if (index < 0 || index >= GetCount()) return;
  TPDFObject* old = FItems[index];
  FItems.erase(FItems.begin() + index);
  // The slot is erased first, so Purge runs on an object this position no longer holds.
  if (old != nullptr) old->Purge();
  SetChanged(true);
}

bool TPDFArray::DeleteObj(const TPDFObject* obj, bool byOutput) {
  const int index = byOutput ? ItemIndexMatch(obj)
                             : static_cast<int>(std::find(FItems.begin(), FItems.end(), obj) - FItems.begin());
  // A failed pointer search gives the count and a failed text search gives -1; the range test
  // catches both.
  if (index < 0 || index >= GetCount()) return false;
  Delete(index);
  return true;
}

void TPDFArray::Replace(int index, TPDFObject* value) {
  if (index < 0 || index >= GetCount()) return;
  TPDFObject* old = FItems[index];
  FItems[index] = value;
  // Putting back the object that is already there must not purge it, since it stays in use.
  if (old != nullptr && old != value) old->Purge();
  SetChanged(true);
}

// The displaced object is not purged, which suits a caller that goes on using it elsewhere.
void TPDFArray::ReplaceNoKill(int index, TPDFObject* value) {
  if (index < 0 || index >= GetCount()) return;
  FItems[index] = value;
  SetChanged(true);
}

void TPDFArray::Move(int index, int newPos) {
  if (index < 0 || index >= GetCount() || newPos < 0 || newPos >= GetCount()) return;
  // Rotating only the stretch between the two positions leaves the rest in place: in a b c d,
  // moving 0 to 2 gives b c a d, and moving 3 to 1 gives a d b c.
  if (index < newPos) {
    std::rotate(FItems.begin() + index, FItems.begin() + index + 1, FItems.begin() + newPos + 1);
  } else if (index > newPos) {
    std::rotate(FItems.begin() + newPos, FItems.begin() + index, FItems.begin() + index + 1);
  }
  SetChanged(true);
}

void TPDFArray::ReserveItems(int count) {
  // count is the number of items still to come, on top of those already held.
  if (count > 0) FItems.reserve(FItems.size() + static_cast<size_t>(count));
}

void TPDFArray::Clear() {
  for (TPDFObject* item : FItems) {
    if (item != nullptr) item->Purge();
  }
  FItems.clear();
  SetChanged(true);
}

bool TPDFArray::AllItemsNumeric() const {
  // An empty array answers true. Elements are tested as stored, with no store to resolve them
  // through.
  return std::all_of(FItems.begin(), FItems.end(),
                     [](const TPDFObject* item) { return PDFCast<TPDFNumeric>(item) != nullptr; });
}

bool TPDFArray::HasMatchingChild(TBytesView text) const {
  TBytes itemText;
  for (const TPDFObject* item : FItems) {
    itemText.clear();
    WriteChild(item, itemText, 1);
    if (itemText == text) return true;
  }
  return false;
}

int TPDFArray::ItemIndexMatch(const TPDFObject* obj) const {
  if (obj == nullptr) return -1;
  const TBytes wanted = obj->Output();
  TBytes itemText;
  for (size_t i = 0; i < FItems.size(); ++i) {
    itemText.clear();
    WriteChild(FItems[i], itemText, 1);
    if (itemText == wanted) return static_cast<int>(i);
  }
  return -1;
}

bool TPDFArray::HasChild(const TPDFObject* obj) const {
  return obj != nullptr && std::find(FItems.begin(), FItems.end(), obj) != FItems.end();
}

void TPDFArray::WriteTo(TBytes& out, int depth) const {
  size_t lineStart = out.size();
  out += "[ ";
  for (const TPDFObject* item : FItems) {
    WriteChild(item, out, depth + 1);
    // A child may end with a line break of its own; a space after it would only indent the next
    // line.
    if (out.back() != '\n') out += ' ';
    // The length is tested after an element is written, so a line can pass the limit by that
    // element's length, and the break falls between elements.
    if (out.size() - lineStart > kArrayLineLength) {
      out += '\n';
      lineStart = out.size();
    }
  }
  out += ']';
}

bool TPDFArray::HasChangedAt(int depth) const {
  if (GetChanged()) return true;
  return std::any_of(FItems.begin(), FItems.end(),
                     [depth](const TPDFObject* item) { return ChildChanged(item, depth + 1); });
}

void TPDFArray::ShiftAt(int32_t offset, bool zeroGen, int depth) {
  for (TPDFObject* item : FItems) ShiftChild(item, offset, zeroGen, depth + 1);
}

}  // namespace quarvel::pdf
