/*
 * Collects cross-reference entries into one list, keyed by object number through a set of numbers
 * already taken, so that a number gets one entry as entries are added. Reported entries and
 * compressed ones go through that set and the first to arrive stays. When the reported table is
 * unusable, a raw scan can replace the list, or fill in the numbers it lacks. In both scan paths
 * the last occurrence of a number is the one kept.
 */
#include "pdf/document/xref_table.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

#include "base/limits.h"
#include "pdf/syntax/byte_source.h"
#include "pdf/syntax/raw_analyser.h"

namespace quarvel::pdf {
namespace {

// Takes 64 bits so that a stream number can be checked before it is narrowed to 32.
bool ValidNumber(int64_t objNum) { return objNum >= 0 && objNum <= limits::kMaxObjectNumber; }

// Generations are kept as the file writes them, so that the object header
// still matches; the writer clamps them to five digits.
int32_t ClampGeneration(int64_t gen) { return static_cast<int32_t>(std::clamp<int64_t>(gen, 0, INT32_MAX)); }

}  // namespace

void TXRefTable::AddItem(int32_t objNum, int64_t n, int32_t gen, char type) {
  if (!ValidNumber(objNum)) return;
  FMaxObjNum = std::max(FMaxObjNum, objNum);
  // A free number is remembered for AddUnlisted but stays out of FLoaded, so it does not block a
  // later in-use entry.
  if (type == 'f') FFree.push_back(objNum);
  if (type != 'n' && type != 'c') return;
  if (!FLoaded.insert(objNum).second) return;
  TXRefEntry entry;
  entry.ObjNum = objNum;
  if (type == 'n') {
    entry.GenNum = ClampGeneration(gen);
    entry.Offset = std::max<int64_t>(n, 0);
  } else {
    entry.Compressed = true;
    // For type 'c' the two number fields change meaning: n is the object stream, gen the index in
    // it. A stream number out of range is stored as 0.
    entry.ObjStrNum = ValidNumber(n) ? static_cast<int32_t>(n) : 0;
    entry.ObjStrIndex = std::max(gen, 0);
  }
  FEntries.push_back(entry);
}

void TXRefTable::AddCompressed(int32_t objNum, int32_t objStrNum, int32_t index) {
  if (!ValidNumber(objNum) || !FLoaded.insert(objNum).second) return;
  FMaxObjNum = std::max(FMaxObjNum, objNum);
  TXRefEntry entry;
  entry.ObjNum = objNum;
  entry.Compressed = true;
  entry.ObjStrNum = objStrNum;
  entry.ObjStrIndex = index;
  FEntries.push_back(entry);
}

void TXRefTable::AddTrailer(TBytesView text) {
  // The flag is tested rather than the text, so an empty first trailer also shuts out later ones.
  if (FHasTrailer) return;
  FHasTrailer = true;
  FTrailerText.assign(text);
}

bool TXRefTable::RepairOffByOne(TByteSource& source, int64_t trailerSize) {
  if (FEntries.empty() || FEntries[0].ObjNum != 2 || FEntries[0].Compressed) return false;
  // Entries 2, 3, 4 with a Size of 4 pass this test (3 + 1) and become 1, 2, 3.
  if (trailerSize != static_cast<int64_t>(FEntries.size()) + 1) return false;
  const int64_t offset = FEntries[0].Offset;
  if (offset < 0 || offset >= source.Size() || source.Read(offset, 7) != "1 0 obj") return false;
  // Both sets hold numbers from the old numbering; FLoaded is refilled below, while the free
  // numbers are dropped.
  FLoaded.clear();
  FFree.clear();
  for (TXRefEntry& entry : FEntries) {
    --entry.ObjNum;
    FLoaded.insert(entry.ObjNum);
  }
  return true;
}

bool TXRefTable::AllOffsetsZero() const {
  return FEntries.size() > 5 && std::all_of(FEntries.begin(), FEntries.end(), [](const TXRefEntry& e) {
           return e.InUse && e.Offset == 0;
         });
}

void TXRefTable::TakeRawScan(const TKexRawAnalyser& scan) {
  std::unordered_map<int32_t, size_t> last;
  const int count = scan.GetObjectCount();
  for (int i = 0; i < count; ++i) last[scan.GetObjNum(i)] = static_cast<size_t>(i);
  FEntries.clear();
  FLoaded.clear();
  FMaxObjNum = 0;
  for (int i = 0; i < count; ++i) {
    const int32_t objNum = scan.GetObjNum(i);
    // Scanned numbers 5, 7, 5 give last[5] = 2, so index 0 is skipped and the entries come out as
    // 7, then 5.
    if (last[objNum] != static_cast<size_t>(i) || !ValidNumber(objNum)) continue;
    TXRefEntry entry;
    entry.ObjNum = objNum;
    entry.GenNum = ClampGeneration(scan.GetGenNum(i));
    entry.Offset = scan.GetLocation(i);
    FEntries.push_back(entry);
    FLoaded.insert(objNum);
    FMaxObjNum = std::max(FMaxObjNum, objNum);
  }
}

std::vector<TXRefEntry> TXRefTable::AddUnlisted(const TKexRawAnalyser& scan) {
  // Listed: in use (FLoaded) or free.
  std::sort(FFree.begin(), FFree.end());
  // The binary search relies on the sort just above.
  const auto listed = [this](int32_t objNum) {
    return FLoaded.count(objNum) != 0 || std::binary_search(FFree.begin(), FFree.end(), objNum);
  };
  std::unordered_map<int32_t, int> last;
  const int count = scan.GetObjectCount();
  for (int i = 0; i < count; ++i) {
    const int32_t objNum = scan.GetObjNum(i);
    if (ValidNumber(objNum) && !listed(objNum)) last[objNum] = i;
  }
  std::vector<TXRefEntry> added;
  // Walking the scan again, instead of the map, appends the entries in scan order, not in the
  // map's unspecified order.
  for (int i = 0; i < count; ++i) {
    const auto it = last.find(scan.GetObjNum(i));
    if (it == last.end() || it->second != i) continue;
    TXRefEntry entry;
    entry.ObjNum = it->first;
    entry.GenNum = ClampGeneration(scan.GetGenNum(i));
    entry.Offset = scan.GetLocation(i);
    FEntries.push_back(entry);
    FLoaded.insert(entry.ObjNum);
    FMaxObjNum = std::max(FMaxObjNum, entry.ObjNum);
    added.push_back(entry);
  }
  return added;
}

}  // namespace quarvel::pdf
