/*
 * Looks up composite font widths by binary search over the sorted, disjoint ranges, and recognises
 * subset-tagged font names.
 */
#include "pdf/fonts/font_record.h"

#include <algorithm>

namespace quarvel::pdf::fonts {

std::optional<int32_t> TPDFCIDWidths::Find(uint32_t cid) const {
  // The last range starting at or before cid.
  const auto after = std::upper_bound(Ranges.begin(), Ranges.end(), cid,
                                      [](uint32_t c, const TPDFCIDWidthRange& r) { return c < r.First; });
  if (after == Ranges.begin()) return std::nullopt;
  const TPDFCIDWidthRange& range = *(after - 1);
  // A CID in a gap has no width: with ranges 10-20 and 30-40, 25 finds 10-20 but exceeds its Last.
  if (cid > range.Last) return std::nullopt;
  return range.Width;
}

bool IsSubsetName(const std::string& baseFont) { return baseFont.size() > 7 && baseFont[6] == '+'; }

}  // namespace quarvel::pdf::fonts
