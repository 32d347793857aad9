// TMarrickPDFLibraryCMap: the ranges, their lookup index and the code
// lookup. The sections are in cmap_sections.cpp, the parser in
// cmap_parser.cpp.
#include "pdf/fonts/cmap.h"

#include <algorithm>
#include <numeric>

#include "base/limits.h"

namespace quarvel::pdf::fonts {

namespace {

bool HasValue(const TMarrickPDFLibraryCMapRange& range) {
  return range.Value[0] != 0 || range.Value[1] != 0 || range.Value[2] != 0 || range.Value[3] != 0;
}

bool Indexed(const TMarrickPDFLibraryCMapRange& range, bool valuedOnly) {
  return range.StartCode <= range.EndCode && (!valuedOnly || HasValue(range));
}

// The units a bf range gives for a code it covers: each non-zero unit of
// Value offset by the code's distance from StartCode (16-bit); the count
// is one more than the index of the last non-zero unit given (0: none).
int32_t BFUnits(const TMarrickPDFLibraryCMapRange& range, uint32_t code, std::array<uint16_t, 4>& codes) {
  codes.fill(0);
  int32_t count = 0;
  const uint32_t offset = code - range.StartCode;
  for (int j = 0; j < 4; ++j) {
    if (range.Value[j] == 0) continue;
    codes[j] = static_cast<uint16_t>(range.Value[j] + offset);
    if (codes[j] != 0) count = j + 1;
  }
  return count;
}

}  // namespace

// ---------------------------------------------------------------------------
// The lookup index

void TCMapRangeIndex::Reset() {
  // Called while the CMap changes, when no lookup may run: an index never
  // built needs nothing (the parser adds ranges one by one).
  if (!FReady.load(std::memory_order_relaxed) && FStarts.empty()) return;
  std::lock_guard<std::mutex> lock(FMutex);
  FReady.store(false, std::memory_order_relaxed);
  FStarts.clear();
  FOwner.clear();
}

void TCMapRangeIndex::Build(const std::vector<TMarrickPDFLibraryCMapRange>& ranges, bool valuedOnly) const {
  // Cut the code axis at every range's start and one past its end.
  std::vector<uint64_t> cuts;
  cuts.reserve(ranges.size() * 2);
  for (const auto& range : ranges) {
    if (!Indexed(range, valuedOnly)) continue;
    cuts.push_back(range.StartCode);
    cuts.push_back(uint64_t(range.EndCode) + 1);
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

  // Paint the segments in file order; each segment keeps the first range
  // that reaches it. "next" skips segments already painted (union-find with
  // path halving), so the work is about linear in ranges plus segments.
  const size_t count = cuts.size();
  std::vector<int32_t> owner(count, -1);
  std::vector<uint32_t> next(count + 1);
  std::iota(next.begin(), next.end(), 0u);
  auto find = [&next](uint32_t i) {
    while (next[i] != i) {
      next[i] = next[next[i]];
      i = next[i];
    }
    return i;
  };
  for (size_t r = 0; r < ranges.size(); ++r) {
    const auto& range = ranges[r];
    if (!Indexed(range, valuedOnly)) continue;
    const auto first = static_cast<uint32_t>(std::lower_bound(cuts.begin(), cuts.end(), uint64_t(range.StartCode)) - cuts.begin());
    const auto last = static_cast<uint32_t>(std::lower_bound(cuts.begin(), cuts.end(), uint64_t(range.EndCode) + 1) - cuts.begin());
    for (uint32_t i = find(first); i < last; i = find(i + 1)) {
      owner[i] = static_cast<int32_t>(r);
      next[i] = i + 1;
    }
  }

  // Neighbouring segments of the same owner become one.
  FStarts.clear();
  FOwner.clear();
  for (size_t i = 0; i < count; ++i) {
    if (!FOwner.empty() && FOwner.back() == owner[i]) continue;
    FStarts.push_back(cuts[i]);
    FOwner.push_back(owner[i]);
  }
  FStarts.shrink_to_fit();
  FOwner.shrink_to_fit();
}

int32_t TCMapRangeIndex::Find(const std::vector<TMarrickPDFLibraryCMapRange>& ranges, uint32_t code,
                              bool valuedOnly) const {
  if (!FReady.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(FMutex);
    if (!FReady.load(std::memory_order_relaxed)) {
      Build(ranges, valuedOnly);
      FReady.store(true, std::memory_order_release);
    }
  }
  const auto it = std::upper_bound(FStarts.begin(), FStarts.end(), uint64_t(code));
  if (it == FStarts.begin()) return -1;
  return FOwner[static_cast<size_t>(it - FStarts.begin()) - 1];
}

// ---------------------------------------------------------------------------
// Ranges

bool TMarrickPDFLibraryCMap::AddCodespaceRange(uint32_t startCode, uint32_t endCode, int32_t codeSize) {
  if (EntryCount() >= limits::kMaxCMapEntries) return false;
  TMarrickPDFLibraryCMapRange range;
  range.StartCode = startCode;
  range.EndCode = endCode;
  range.Value[0] = static_cast<uint16_t>(std::clamp(codeSize, 0, 0xFFFF));
  if (FCodespaceRanges.empty() && FFirstCodespaceDigits == 0) FFirstCodespaceDigits = range.Value[0] * 2;
  FCodespaceRanges.push_back(range);
  return true;
}

bool TMarrickPDFLibraryCMap::AddCIDRange(uint32_t startCode, uint32_t endCode, uint16_t firstCID) {
  if (EntryCount() >= limits::kMaxCMapEntries) return false;
  TMarrickPDFLibraryCMapRange range;
  range.StartCode = startCode;
  range.EndCode = endCode;
  range.Value[0] = firstCID;
  FCIDRanges.push_back(range);
  FCIDIndex.Reset();
  return true;
}

bool TMarrickPDFLibraryCMap::AddBFRange(uint32_t startCode, uint32_t endCode, const std::array<uint16_t, 4>& units) {
  if (EntryCount() >= limits::kMaxCMapEntries) return false;
  TMarrickPDFLibraryCMapRange range;
  range.StartCode = startCode;
  range.EndCode = endCode;
  range.Value = units;
  FBFRanges.push_back(range);
  FBFIndex.Reset();
  return true;
}

bool TMarrickPDFLibraryCMap::AddBFRange(uint32_t startCode, uint32_t endCode, std::u16string_view destination) {
  std::array<uint16_t, 4> units{};
  for (size_t j = 0; j < units.size() && j < destination.size(); ++j) units[j] = destination[j];
  return AddBFRange(startCode, endCode, units);
}

// ---------------------------------------------------------------------------
// Lookup

int32_t TMarrickPDFLibraryCMap::GetValue(uint32_t code, std::array<uint16_t, 4>& codes) const {
  codes.fill(0);
  if (FIdentityMapping) {
    codes[0] = static_cast<uint16_t>(code);
    return code <= 0x7FFFFFFFu ? static_cast<int32_t>(code) : -1;
  }

  if ((FCMapType == cmapToCode || FCMapType == cmapGIDToCID) && !FCIDRanges.empty()) {
    const int32_t at = FCIDIndex.Find(FCIDRanges, code, false);
    if (at < 0) return -1;
    const auto& range = FCIDRanges[static_cast<size_t>(at)];
    codes[0] = static_cast<uint16_t>(range.Value[0] + (code - range.StartCode));
    return 1;
  }

  // The first bf range (file order) that covers the code and has a value.
  const int32_t at = FBFIndex.Find(FBFRanges, code, true);
  if (at < 0) return -1;
  int32_t count = BFUnits(FBFRanges[static_cast<size_t>(at)], code, codes);
  if (count > 0) return count;
  // Every unit of that range wrapped to 0 for this code: a later range may
  // still give a value. The scan is bounded (limits::kMaxCMapWrapScan).
  const size_t end = std::min(FBFRanges.size(), static_cast<size_t>(at) + 1 + limits::kMaxCMapWrapScan);
  for (size_t r = static_cast<size_t>(at) + 1; r < end; ++r) {
    const auto& range = FBFRanges[r];
    if (code < range.StartCode || code > range.EndCode || !HasValue(range)) continue;
    count = BFUnits(range, code, codes);
    if (count > 0) return count;
  }
  codes.fill(0);
  return -1;
}

}  // namespace quarvel::pdf::fonts
