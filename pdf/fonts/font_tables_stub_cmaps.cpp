// TEMPORARY STUB: the predefined-CMap part of font_tables.h until the real
// font tables land. Delete this file (and its line in CMakeLists.txt) then.
// It knows two hand-written CMaps, Identity-H and Identity-V, and lists no
// names, so the test that loads all 165 predefined CMaps skips.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "pdf/fonts/font_tables.h"

namespace quarvel::pdf::fonts {

namespace {

constexpr std::string_view kIdentityH = R"(%!PS-Adobe-3.0 Resource-CMap
/CIDInit /ProcSet findresource begin
12 dict begin
begincmap
/CIDSystemInfo 3 dict dup begin
  /Registry (Adobe) def
  /Ordering (Identity) def
  /Supplement 0 def
end def
/CMapName /Identity-H def
/CMapType 1 def
/WMode 0 def
1 begincodespacerange
  <0000> <FFFF>
endcodespacerange
1 begincidrange
<0000> <ffff> 0
endcidrange
endcmap
CMapName currentdict /CMap defineresource pop
end
end
)";

constexpr std::string_view kIdentityV = R"(%!PS-Adobe-3.0 Resource-CMap
/CIDInit /ProcSet findresource begin
12 dict begin
begincmap
/CIDSystemInfo 3 dict dup begin
  /Registry (Adobe) def
  /Ordering (Identity) def
  /Supplement 0 def
end def
/CMapName /Identity-V def
/CMapType 1 def
/WMode 1 def
/Identity-H usecmap
endcmap
CMapName currentdict /CMap defineresource pop
end
end
)";

}  // namespace

int32_t PredefinedCMapPosition(std::string_view name) {
  if (name == "Identity-H") return 98;
  if (name == "Identity-V") return 99;
  return 0;
}

std::span<const std::string_view> PredefinedCMapNames() { return {}; }

std::optional<std::string> PredefinedCMapText(std::string_view name) {
  if (name == "Identity-H") return std::string(kIdentityH);
  if (name == "Identity-V") return std::string(kIdentityV);
  return std::nullopt;
}

}  // namespace quarvel::pdf::fonts
