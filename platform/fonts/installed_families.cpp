// InstalledFamilies: per character set, the installed families whose faces
// cover it by fontconfig's account, and the alias names whose installed
// target covers it. Each list is built on its first request.

#include <algorithm>
#include <array>
#include <mutex>

#include "platform/fonts/font_table.h"

namespace quarvel::platform::fonts {
namespace {

constexpr std::array<int32_t, 7> kCharsets = {csAnsi, csDefault, csSymbol, csShiftJIS, csHangul, csGB2312, csBig5};

std::vector<std::string> BuildFamilies(int32_t charset) {
  using namespace detail;
  uint8_t wanted = CoverageOfCharset(charset);
  std::vector<std::string> families;
  // ByFamily is sorted and holds each name once.
  for (const auto& [family, faces] : FontTable().ByFamily) {
    if (family.empty() || family[0] == '@') continue;
    if ((FamilyCoverage(family) & wanted) && IsInstalledFamily(family)) families.push_back(family);
  }
  for (std::string_view name : AliasNames()) {
    std::optional<std::string> target = ResolveAlias(name);
    if (target && (FamilyCoverage(*target) & wanted)) families.emplace_back(name);
  }
  std::sort(families.begin(), families.end());
  families.erase(std::unique(families.begin(), families.end()), families.end());
  return families;
}

}  // namespace

const std::vector<std::string>& InstalledFamilies(int32_t charset) {
  static std::array<std::once_flag, kCharsets.size()> built;
  static std::array<std::vector<std::string>, kCharsets.size()> lists;
  static const std::vector<std::string> none;
  auto it = std::find(kCharsets.begin(), kCharsets.end(), charset);
  if (it == kCharsets.end()) return none;
  size_t slot = it - kCharsets.begin();
  std::call_once(built[slot], [&] { lists[slot] = BuildFamilies(charset); });
  return lists[slot];
}

}  // namespace quarvel::platform::fonts
