/*
 * Collects cross-reference entries as they are read and answers lookups by number and by position.
 * AddItem fills both the entry map and the position list; NextPosition does a binary search in the
 * list, so it is valid only after Finish has sorted it.
 */
#include "pdf/direct/direct_xref.h"

#include <algorithm>

#include "base/limits.h"

namespace quarvel::pdf {

void TSmartXRefTable::AddItem(int32_t objNum, int64_t n, int32_t gen, char type) {
  if (objNum < 0 || objNum > limits::kMaxObjectNumber) return;
  FMaxObjectNumber = std::max(FMaxObjectNumber, objNum);
  if (n > FFileSize || n < 0) {
    type = 'n';
    n = 0;
    gen = 0;
  }
  // The position is kept before the duplicate check, so a replaced object still marks a boundary:
  // if 4 is reported at 900 and then at 300, Find(4) gives 900 but NextPosition(299) gives 300.
  if (type == 'n') FPositions.push_back(n);
  if (objNum == 0 || FEntries.contains(objNum)) return;
  FEntries.emplace(objNum, TSmartXRefEntry{objNum, n, gen, type});
}

const TSmartXRefEntry* TSmartXRefTable::Find(int32_t objNum) const {
  const auto it = FEntries.find(objNum);
  return it == FEntries.end() ? nullptr : &it->second;
}

int64_t TSmartXRefTable::NextPosition(int64_t pos) const {
  const auto it = std::upper_bound(FPositions.begin(), FPositions.end(), pos);
  return it == FPositions.end() ? -1 : *it;
}

std::vector<int32_t> TSmartXRefTable::Numbers() const {
  std::vector<int32_t> numbers;
  numbers.reserve(FEntries.size());
  for (const auto& [number, entry] : FEntries) numbers.push_back(number);
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

// A table that starts at 1 with the free-list head: every entry moves one
// number down, the highest keeps its content as well.
void TSmartXRefTable::ShiftDown() {
  // Entries 1, 2, 3 become 0, 1, 2, with 3 kept and 0 dropped.
  std::unordered_map<int32_t, TSmartXRefEntry> shifted;
  shifted.reserve(FEntries.size());
  for (const auto& [number, entry] : FEntries) {
    TSmartXRefEntry moved = entry;
    moved.ObjNum = number - 1;
    shifted.emplace(number - 1, moved);
  }
  if (const TSmartXRefEntry* last = Find(FMaxObjectNumber)) shifted[FMaxObjectNumber] = *last;
  shifted.erase(0);
  FEntries = std::move(shifted);
}

void TSmartXRefTable::SortPositions() {
  std::sort(FPositions.begin(), FPositions.end());
  FPositions.erase(std::unique(FPositions.begin(), FPositions.end()), FPositions.end());
}

}  // namespace quarvel::pdf
