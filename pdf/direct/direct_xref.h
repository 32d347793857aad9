// The entry table of a file opened for direct access: one entry per object
// number that the cross-reference data reports, and the sorted positions of
// all objects in use, which tell where an object's bytes end.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "base/bytes.h"

namespace quarvel::pdf {

struct TSmartXRefEntry {
  int32_t ObjNum = 0;
  // Byte position; for a compressed object the number of its object stream.
  int64_t Offset = 0;
  // Generation; for a compressed object its index in the object stream.
  int32_t GenNum = 0;
  // 'n' in use, 'f' free, 'c' compressed, ' ' of unknown type.
  char Type = ' ';
};

class TSmartXRefTable {
 public:
  explicit TSmartXRefTable(int64_t fileSize) : FFileSize(fileSize) {}

  // One reported entry. Sections are reported newest first, so the first
  // report of a number wins; object 0 and numbers outside
  // 1..limits::kMaxObjectNumber are not stored. Only reported numbers take
  // memory, whatever their size.
  void AddItem(int32_t objNum, int64_t n, int32_t gen, char type);

  // Sorts the positions; called once every section was read. headAt tells
  // the bytes at a position, for the repair of tables numbered from 1.
  template <class THeadAt>
  void Finish(THeadAt headAt) {
    const TSmartXRefEntry* second = Find(2);
    if (second != nullptr && FMaxObjectNumber > 1 && IsFreeHead(Find(1)) && headAt(second->Offset) == "1 0 obj") {
      ShiftDown();
    }
    SortPositions();
  }

  // nullptr when the number has no entry.
  const TSmartXRefEntry* Find(int32_t objNum) const;
  // The highest object number reported.
  int32_t MaxObjectNumber() const { return FMaxObjectNumber; }
  // The smallest object position greater than pos; -1 when there is none.
  int64_t NextPosition(int64_t pos) const;
  // Every stored object number, ascending.
  std::vector<int32_t> Numbers() const;
  size_t EntryCount() const { return FEntries.size(); }

 private:
  static bool IsFreeHead(const TSmartXRefEntry* entry) {
    return entry != nullptr && entry->Offset == 0 && entry->GenNum == 65535;
  }
  void ShiftDown();
  void SortPositions();

  int64_t FFileSize;
  int32_t FMaxObjectNumber = 0;
  std::unordered_map<int32_t, TSmartXRefEntry> FEntries;
  std::vector<int64_t> FPositions;
};

}  // namespace quarvel::pdf
