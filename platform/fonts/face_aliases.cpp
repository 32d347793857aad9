// The alias table: the system names that documents without embedded fonts
// ask for (Windows faces, and the PostScript names of the standard 14),
// each with the installed Debian families that stand in for it, best
// first. A name resolves to its first installed target.

#include <algorithm>
#include <vector>

#include "platform/fonts/font_table.h"

namespace quarvel::platform::fonts::detail {
namespace {

struct TAlias {
  std::string_view Name;
  std::vector<std::string_view> Targets;
};

// fonts-urw-base35 carries the standard 14 with their metrics; Liberation
// (fonts-liberation2) is metric-compatible with the Windows faces; DejaVu
// is the last resort. The Japanese faces go to the IPA fonts
// (fonts-ipafont-gothic, fonts-ipafont-mincho), then to WenQuanYi, which
// also covers Japanese; the Chinese and Korean faces to WenQuanYi Micro
// Hei (fonts-wqy-microhei).
const std::vector<std::string_view> kSans = {"Nimbus Sans", "Liberation Sans", "DejaVu Sans"};
const std::vector<std::string_view> kSerif = {"Nimbus Roman", "Liberation Serif", "DejaVu Serif"};
const std::vector<std::string_view> kMono = {"Nimbus Mono PS", "Liberation Mono", "DejaVu Sans Mono"};
const std::vector<std::string_view> kSymbol = {"Standard Symbols PS"};
const std::vector<std::string_view> kGothic = {"IPAGothic", "WenQuanYi Micro Hei Mono"};
const std::vector<std::string_view> kPGothic = {"IPAPGothic", "WenQuanYi Micro Hei"};
const std::vector<std::string_view> kMincho = {"IPAMincho", "WenQuanYi Micro Hei Mono"};
const std::vector<std::string_view> kPMincho = {"IPAPMincho", "WenQuanYi Micro Hei"};
const std::vector<std::string_view> kChinese = {"WenQuanYi Micro Hei"};

const std::vector<TAlias>& Aliases() {
  static const std::vector<TAlias> aliases = {
      {"Arial", kSans},
      {"Helvetica", kSans},
      {"Times New Roman", kSerif},
      {"Times", kSerif},
      {"Courier New", kMono},
      {"Courier", kMono},
      {"Symbol", kSymbol},
      // The MS faces, by their Latin names and their native spellings:
      // without and with a space, with a full-width P, and as Windows
      // itself spells the P faces ("ＭＳ Ｐゴシック").
      {"MS Gothic", kGothic},
      {"ＭＳゴシック", kGothic},
      {"ＭＳ ゴシック", kGothic},
      {"MS PGothic", kPGothic},
      {"ＭＳＰゴシック", kPGothic},
      {"ＭＳＰ ゴシック", kPGothic},
      {"ＭＳ Ｐゴシック", kPGothic},
      {"MS Mincho", kMincho},
      {"ＭＳ明朝", kMincho},
      {"ＭＳ 明朝", kMincho},
      {"MS PMincho", kPMincho},
      {"ＭＳＰ明朝", kPMincho},
      {"ＭＳＰ 明朝", kPMincho},
      {"ＭＳ Ｐ明朝", kPMincho},
      // Chinese and Korean faces, with the native spellings of the Chinese
      // ones; MingLiU and PMingLiU under both capitalisations in use.
      {"SimSun", kChinese},
      {"宋體", kChinese},
      {"NSimSun", kChinese},
      {"新宋體", kChinese},
      {"MingLiu", kChinese},
      {"MingLiU", kChinese},
      {"細明體", kChinese},
      {"PMingLiu", kChinese},
      {"PMingLiU", kChinese},
      {"新細明體", kChinese},
      {"DFKai-SB", kChinese},
      {"標楷體", kChinese},
      {"Dotum", kChinese},
      {"Batang", kChinese},
      {"Gulim", kChinese},
  };
  return aliases;
}

}  // namespace

std::optional<std::string> ResolveAlias(std::string_view name) {
  const std::vector<TAlias>& aliases = Aliases();
  auto alias = std::find_if(aliases.begin(), aliases.end(), [&](const TAlias& a) { return a.Name == name; });
  if (alias == aliases.end()) return std::nullopt;
  for (std::string_view target : alias->Targets) {
    if (IsInstalledFamily(target)) return std::string(target);
  }
  return std::nullopt;
}

const std::vector<std::string_view>& AliasNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> result;
    for (const TAlias& alias : Aliases()) result.push_back(alias.Name);
    return result;
  }();
  return names;
}

}  // namespace quarvel::platform::fonts::detail
