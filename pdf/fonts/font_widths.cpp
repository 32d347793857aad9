// Width sources: /Widths, /W, /DW2, /W2 and the HeiseiKakuGo-W5 table.
#include "pdf/fonts/font_widths.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/limits.h"
#include "pdf/fonts/font_objects.h"
#include "pdf/fonts/font_tables.h"
#include "pdf/syntax/syntax.h"

namespace quarvel::pdf::fonts {

using namespace quarvel::pdf;

namespace {

constexpr int64_t kMaxCID = 65535;

int32_t RoundWidth(double value) {
  const double rounded = std::nearbyint(value);
  if (rounded < INT32_MIN) return INT32_MIN;
  if (rounded > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(rounded);
}

// A CID operand: a non-negative integral number (clamping comes later);
// nullopt for anything else.
std::optional<int64_t> CIDOperand(const TFontObjects& objects, TPDFObject* obj) {
  const std::optional<double> value = objects.Number(obj);
  if (!value || *value < 0 || *value != std::floor(*value)) return std::nullopt;
  // The cap keeps the conversion within int64_t and is still far above kMaxCID, so range checks
  // come out the same.
  return *value > 1e12 ? int64_t(1e12) : static_cast<int64_t>(*value);
}

}  // namespace

// Emits pieces only for the gaps that earlier ranges left. With 10-20 covered, adding 5-30 at
// width 500 emits 5-9 and 21-30, and FCovered then holds the single interval 5-30. Intervals in
// FCovered never overlap or touch, which lets one forward walk find every gap.
void TCIDWidthsBuilder::Add(int64_t first, int64_t last, int32_t width) {
  if (last < first) return;  // reversed: ignored
  if (first > kMaxCID || last < 0) return;
  uint32_t lo = static_cast<uint32_t>(std::max<int64_t>(first, 0));
  const uint32_t hi = static_cast<uint32_t>(std::min<int64_t>(last, kMaxCID));
  // Walk the covered intervals that meet [lo - 1, hi + 1]: the gaps between
  // them become pieces, and they merge with the new range into one.
  auto it = FCovered.upper_bound(lo);
  // upper_bound passes over an interval that starts at or before lo, so step back if it contains
  // lo or ends right before it. With 1-4 covered and lo = 5, 4 + 1 >= 5 makes the two merge.
  if (it != FCovered.begin() && std::prev(it)->second + 1 >= lo) --it;
  uint32_t mergedLo = lo, mergedHi = hi;
  uint32_t cursor = lo;
  while (it != FCovered.end() && it->first <= hi + 1) {
    if (it->first > cursor) {
      FPieces.push_back({static_cast<uint16_t>(cursor), static_cast<uint16_t>(std::min(hi, it->first - 1)), width});
    }
    cursor = std::max(cursor, it->second + 1);
    mergedLo = std::min(mergedLo, it->first);
    mergedHi = std::max(mergedHi, it->second);
    it = FCovered.erase(it);
  }
  // The tail after the last interval; if that interval reaches hi, cursor is already past hi and
  // nothing is added.
  if (cursor <= hi) FPieces.push_back({static_cast<uint16_t>(cursor), static_cast<uint16_t>(hi), width});
  FCovered.emplace(mergedLo, mergedHi);
}

TPDFCIDWidths TCIDWidthsBuilder::Finish(int32_t defaultWidth) {
  TPDFCIDWidths widths;
  widths.Default = defaultWidth;
  std::sort(FPieces.begin(), FPieces.end(),
            [](const TPDFCIDWidthRange& a, const TPDFCIDWidthRange& b) { return a.First < b.First; });
  // Neighbours of one width become one range.
  for (const TPDFCIDWidthRange& piece : FPieces) {
    // Pieces 5-9 and 10-12 of width 500 become 5-12, while a gap or another width starts a new
    // range.
    if (!widths.Ranges.empty() && widths.Ranges.back().Width == piece.Width &&
        widths.Ranges.back().Last + 1 == piece.First) {
      widths.Ranges.back().Last = piece.Last;
    } else {
      widths.Ranges.push_back(piece);
    }
  }
  FPieces.clear();
  FCovered.clear();
  return widths;
}

// The element after the first CID decides the form. [3 [500 600] 10 12 700] gives CID 3 width 500,
// CID 4 width 600 and CIDs 10-12 width 700. A null w yields just the default.
TPDFCIDWidths ReadCIDWidths(const TFontObjects& objects, const TPDFArray* w, int32_t dw, bool& damaged) {
  TCIDWidthsBuilder builder;
  if (w != nullptr) {
    const std::span<TPDFObject* const> items = w->Items();
    size_t at = 0;
    while (at < items.size()) {
      const std::optional<int64_t> first = CIDOperand(objects, items[at]);
      if (!first || at + 1 >= items.size()) {
        damaged = true;
        break;
      }
      TPDFObject* next = objects.Resolve(items[at + 1]);
      if (const auto* list = PDFCast<TPDFArray>(next)) {
        int64_t cid = *first;
        for (TPDFObject* item : list->Items()) {
          if (cid > kMaxCID) break;
          // An element that is not a number adds no width but still uses up its CID, so 3 [500
          // null 700] sets CIDs 3 and 5.
          if (const std::optional<double> width = objects.Number(item)) builder.Add(cid, cid, RoundWidth(*width));
          ++cid;
        }
        at += 2;
      } else if (objects.Number(next)) {
        const std::optional<int64_t> last = CIDOperand(objects, next);
        const std::optional<double> width = at + 2 < items.size() ? objects.Number(items[at + 2]) : std::nullopt;
        if (!last || !width) {
          damaged = true;
          break;
        }
        builder.Add(*first, *last, RoundWidth(*width));
        at += 3;
      } else {
        damaged = true;
        break;
      }
    }
  }
  return builder.Finish(dw);
}

// Both numbers are read before either is stored, so a bad array leaves the record's two values as
// they were.
void ReadDW2(const TFontObjects& objects, TPDFObject* dw2, TPDFFontCollectionData& record) {
  const auto* array = PDFCast<TPDFArray>(objects.Resolve(dw2));
  if (array == nullptr || array->GetCount() != 2) return;
  const std::optional<double> v = objects.Number(array->GetItem(0));
  const std::optional<double> w1 = objects.Number(array->GetItem(1));
  if (!v || !w1) return;
  record.DW2_v = RoundWidth(*v);
  record.DW2_w1 = RoundWidth(*w1);
}

std::vector<TPDFW2Entry> ReadW2(const TFontObjects& objects, const TPDFArray* w2, bool& damaged, bool& limitHit) {
  std::vector<TPDFW2Entry> entries;
  if (w2 == nullptr) return entries;
  // Sets limitHit as a side effect, so it stands last in the loop conditions: the flag is raised
  // only when more input is waiting, not when the last entry exactly fills the limit.
  auto full = [&] {
    if (entries.size() < limits::kMaxW2Entries) return false;
    limitHit = true;
    return true;
  };
  const std::span<TPDFObject* const> items = w2->Items();
  size_t at = 0;
  while (at < items.size() && !full()) {
    const std::optional<int64_t> first = CIDOperand(objects, items[at]);
    if (!first || at + 1 >= items.size()) {
      damaged = true;
      break;
    }
    TPDFObject* next = objects.Resolve(items[at + 1]);
    if (const auto* list = PDFCast<TPDFArray>(next)) {
      int64_t cid = *first;
      const std::span<TPDFObject* const> triples = list->Items();
      // An incomplete triple at the end is dropped without setting damaged: seven values give two
      // entries.
      for (size_t k = 0; k + 2 < triples.size() && cid <= kMaxCID && !full(); k += 3, ++cid) {
        const std::optional<double> w1y = objects.Number(triples[k]);
        const std::optional<double> v1x = objects.Number(triples[k + 1]);
        const std::optional<double> v1y = objects.Number(triples[k + 2]);
        // The loop step still runs, so a bad triple uses up its CID and later ones keep theirs.
        if (!w1y || !v1x || !v1y) continue;
        const auto c = static_cast<int32_t>(cid);
        entries.push_back({c, c, RoundWidth(*w1y), RoundWidth(*v1x), RoundWidth(*v1y)});
      }
      at += 2;
      continue;
    }
    if (at + 4 >= items.size()) {
      damaged = true;
      break;
    }
    const std::optional<int64_t> last = CIDOperand(objects, next);
    const std::optional<double> w1y = objects.Number(items[at + 2]);
    const std::optional<double> v1x = objects.Number(items[at + 3]);
    const std::optional<double> v1y = objects.Number(items[at + 4]);
    if (!last || !w1y || !v1x || !v1y) {
      damaged = true;
      break;
    }
    // Advance before the range check; otherwise the continue below would read the same five
    // elements forever.
    at += 5;
    // Clamped to the CIDs there are; a reversed range is ignored.
    if (*last < *first || *first > kMaxCID) continue;
    entries.push_back({static_cast<int32_t>(*first), static_cast<int32_t>(std::min(*last, kMaxCID)),
                       RoundWidth(*w1y), RoundWidth(*v1x), RoundWidth(*v1y)});
  }
  return entries;
}

TPDFCIDWidths HeiseiKakuGoW5Widths(int32_t dw) {
  TCIDWidthsBuilder builder;
  // The counter is wider than 16 bits because a uint16_t could never exceed kMaxCID and the loop
  // would not end.
  for (uint32_t code = 0; code <= kMaxCID; ++code) {
    const int32_t width = HeiseiKakuGoW5Width(static_cast<uint16_t>(code));
    if (width != 0) builder.Add(code, code, width);
  }
  return builder.Finish(dw);
}

// Needs record.MissingWidth set beforehand, since it fills the table. Without a /Widths array only
// FirstChar and LastChar change.
void ReadSimpleWidths(const TFontObjects& objects, const TPDFDictionary* dict, TPDFFontCollectionData& record) {
  record.FirstChar = objects.IntegerEntry(dict, "FirstChar", 0);
  record.LastChar = std::min(objects.IntegerEntry(dict, "LastChar", 255), 255);
  const TPDFArray* widths = objects.ArrayEntry(dict, "Widths");
  if (widths == nullptr) return;
  record.Widths.fill(record.MissingWidth);
  const int64_t first = record.FirstChar;
  // Worked out in 64 bits so that an extreme FirstChar cannot overflow. FirstChar 32 and LastChar
  // 34 allow at most three elements; a LastChar below FirstChar skips the loop.
  const int64_t count = std::min<int64_t>(widths->GetCount(), int64_t(record.LastChar) - first + 1);
  for (int64_t i = 0; i < count; ++i) {
    const int64_t code = first + i;
    if (code < 0) continue;
    if (code > 255) break;
    record.Widths[static_cast<size_t>(code)] = objects.Number(widths->Items()[static_cast<size_t>(i)]).value_or(0.0);
  }
}

}  // namespace quarvel::pdf::fonts
