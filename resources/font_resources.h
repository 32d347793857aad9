// The built-in font tables and predefined CMaps as compiled in: packs of
// zlib streams written by scripts/gen_font_resources.py (resources/fonts/,
// whose SOURCES.md says what each came from). This gives the compressed
// bytes of an entry; pdf/fonts inflates and reads them.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace quarvel::resources {

// One entry of a pack.
struct TPackedResource {
  std::string_view Name;
  std::string_view Compressed;  // a zlib stream
  size_t Size = 0;              // its length once inflated
};

// tables.pack: "glyphlist", "zapfdingbats", "latin", "standard14", "symbol",
// "macexpert", "adobe-identity", "heisei-kakugo-w5", "cid-932", "cid-936",
// "cid-949", "cid-950", "dingbats.ttf".
std::span<const TPackedResource> FontTableResources();
std::optional<TPackedResource> FontTableResource(std::string_view name);

// cmaps.pack: the 165 predefined CMaps' texts by CMap name, in resource
// order.
std::span<const TPackedResource> PredefinedCMapResources();
std::optional<TPackedResource> PredefinedCMapResource(std::string_view name);

}  // namespace quarvel::resources
