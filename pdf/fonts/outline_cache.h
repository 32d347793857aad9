// The outlines of one glyph source by selector, bounded by the limits of
// base/limits.h. Outlines live as long as the cache.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "pdf/fonts/glyph_source.h"

namespace quarvel::pdf::fonts {

class TOutlineCache {
 public:
  // Whether the selector was seen; outline is the cached result (nullptr
  // for a selector that found nothing).
  bool Find(std::string_view selector, const TGlyphOutline*& outline) const;
  // Keeps the result of a lookup and returns what Outline gives for it:
  // nullptr for no glyph, and also for a glyph past the points limit.
  // Past the entry limit a selector that found nothing is not kept.
  const TGlyphOutline* Store(std::string_view selector, std::optional<TGlyphOutline> result);
  // The selector's outline: the cached one, else what load() gives (an
  // optional outline), kept first.
  template <class TLoad>
  const TGlyphOutline* Get(std::string_view selector, TLoad&& load) {
    const TGlyphOutline* cached = nullptr;
    if (Find(selector, cached)) return cached;
    return Store(selector, load());
  }
  size_t Entries() const { return FEntries.size(); }
  size_t Points() const { return FPoints; }

 private:
  struct THash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::optional<TGlyphOutline>, THash, std::equal_to<>> FEntries;
  size_t FPoints = 0;
};

}  // namespace quarvel::pdf::fonts
