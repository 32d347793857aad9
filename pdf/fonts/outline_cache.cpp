#include "pdf/fonts/outline_cache.h"

#include "base/limits.h"

namespace quarvel::pdf::fonts {

namespace {

// Where a glyph without points that comes past the entry limit points.
const TGlyphOutline kEmptyOutline;

}  // namespace

bool TOutlineCache::Find(std::string_view selector, const TGlyphOutline*& outline) const {
  auto it = FEntries.find(selector);
  if (it == FEntries.end()) return false;
  outline = it->second ? &*it->second : nullptr;
  return true;
}

const TGlyphOutline* TOutlineCache::Store(std::string_view selector, std::optional<TGlyphOutline> result) {
  const bool room = FEntries.size() < limits::kMaxGlyphCacheEntries;
  const size_t points = result ? result->Coords.size() / 2 : 0;
  if (result && FPoints + points > limits::kMaxGlyphCachePoints) result.reset();  // treated as not found
  if (!result) {
    if (room) FEntries.emplace(std::string(selector), std::nullopt);
    return nullptr;
  }
  // A glyph found past the entry limit is still kept (the pointer handed
  // out must stay valid), under the points limit; one without points
  // shares a single empty outline.
  if (!room && points == 0) return &kEmptyOutline;
  auto [it, inserted] = FEntries.emplace(std::string(selector), std::move(result));
  if (inserted) FPoints += points;
  return it->second ? &*it->second : nullptr;
}

}  // namespace quarvel::pdf::fonts
