// The 165 predefined CMaps.
#include <algorithm>

#include "pdf/fonts/font_tables.h"
#include "pdf/fonts/font_tables_data.h"

namespace quarvel::pdf::fonts {
namespace {

// In resource order: a name's 1-based position is
// its resource id less 11000. scripts/gen_font_resources.py packs the texts
// in the same order.
constexpr std::string_view kNames[] = {
    "78-EUC-H", "78-EUC-V", "78-H", "78-RKSJ-H", "78-RKSJ-V", "78-V", "78ms-RKSJ-H", "78ms-RKSJ-V",
    "83pv-RKSJ-H", "90ms-RKSJ-H", "90ms-RKSJ-V", "90msp-RKSJ-H", "90msp-RKSJ-V", "90pv-RKSJ-H", "90pv-RKSJ-V",
    "Add-H", "Add-RKSJ-H", "Add-RKSJ-V", "Add-V", "Adobe-CNS1-0", "Adobe-CNS1-1", "Adobe-CNS1-2",
    "Adobe-CNS1-3", "Adobe-CNS1-4", "Adobe-CNS1-5", "Adobe-CNS1-6", "Adobe-GB1-0", "Adobe-GB1-1",
    "Adobe-GB1-2", "Adobe-GB1-3", "Adobe-GB1-4", "Adobe-GB1-5", "Adobe-Japan1-0", "Adobe-Japan1-1",
    "Adobe-Japan1-2", "Adobe-Japan1-3", "Adobe-Japan1-4", "Adobe-Japan1-5", "Adobe-Japan1-6",
    "Adobe-Korea1-0", "Adobe-Korea1-1", "Adobe-Korea1-2", "B5-H", "B5-V", "B5pc-H", "B5pc-V", "CNS-EUC-H",
    "CNS-EUC-V", "CNS1-H", "CNS1-V", "CNS2-H", "CNS2-V", "ETen-B5-H", "ETen-B5-V", "ETenms-B5-H",
    "ETenms-B5-V", "ETHK-B5-H", "ETHK-B5-V", "EUC-H", "EUC-V", "Ext-H", "Ext-RKSJ-H", "Ext-RKSJ-V", "Ext-V",
    "GB-EUC-H", "GB-EUC-V", "GB-H", "GB-V", "GBK-EUC-H", "GBK-EUC-V", "GBK2K-H", "GBK2K-V", "GBKp-EUC-H",
    "GBKp-EUC-V", "GBpc-EUC-H", "GBpc-EUC-V", "GBT-EUC-H", "GBT-EUC-V", "GBT-H", "GBT-V", "GBTpc-EUC-H",
    "GBTpc-EUC-V", "H", "Hankaku", "Hiragana", "HKdla-B5-H", "HKdla-B5-V", "HKdlb-B5-H", "HKdlb-B5-V",
    "HKgccs-B5-H", "HKgccs-B5-V", "HKm314-B5-H", "HKm314-B5-V", "HKm471-B5-H", "HKm471-B5-V", "HKscs-B5-H",
    "HKscs-B5-V", "Identity-H", "Identity-V", "Katakana", "KSC-EUC-H", "KSC-EUC-V", "KSC-H", "KSC-Johab-H",
    "KSC-Johab-V", "KSC-V", "KSCms-UHC-H", "KSCms-UHC-HW-H", "KSCms-UHC-HW-V", "KSCms-UHC-V", "KSCpc-EUC-H",
    "KSCpc-EUC-V", "NWP-H", "NWP-V", "RKSJ-H", "RKSJ-V", "Roman", "UniCNS-UCS2-H", "UniCNS-UCS2-V",
    "UniCNS-UTF16-H", "UniCNS-UTF16-V", "UniCNS-UTF32-H", "UniCNS-UTF32-V", "UniCNS-UTF8-H", "UniCNS-UTF8-V",
    "UniGB-UCS2-H", "UniGB-UCS2-V", "UniGB-UTF16-H", "UniGB-UTF16-V", "UniGB-UTF32-H", "UniGB-UTF8-H",
    "UniGB-UTF8-V", "UniJIS-UCS2-H", "UniJIS-UCS2-HW-H", "UniJIS-UCS2-HW-V", "UniJIS-UCS2-V",
    "UniJIS-UTF16-H", "UniJIS-UTF16-V", "UniJIS-UTF32-H", "UniJIS-UTF32-V", "UniJIS-UTF8-H", "UniJIS-UTF8-V",
    "UniJIS2004-UTF16-H", "UniJIS2004-UTF16-V", "UniJIS2004-UTF32-H", "UniJIS2004-UTF32-V",
    "UniJIS2004-UTF8-H", "UniJIS2004-UTF8-V", "UniJISPro-UCS2-HW-V", "UniJISPro-UCS2-V", "UniJISPro-UTF8-V",
    "UniJISX0213-UTF32-H", "UniJISX0213-UTF32-V", "UniJISX02132004-UTF32-H", "UniJISX02132004-UTF32-V",
    "UniKS-UCS2-H", "UniKS-UCS2-V", "UniKS-UTF16-H", "UniKS-UTF16-V", "UniKS-UTF32-H", "UniKS-UTF32-V",
    "UniKS-UTF8-H", "UniKS-UTF8-V", "V", "WP-Symbol",
};
// This catches a name added or dropped, but not two names swapped. Positions come from the order
// alone, so a name inserted in the middle would shift the resource id of each name after it.
static_assert(std::size(kNames) == 165);

}  // namespace

// The span views a static array and stays valid for the whole run. The name at index i has
// position i + 1.
std::span<const std::string_view> PredefinedCMapNames() { return kNames; }

// The search is linear because the names are not in byte order: "ETenms-B5-V" stands before
// "ETHK-B5-H" although 'e' sorts after 'H', so a binary search could miss entries. The match is
// exact and case-sensitive.
int32_t PredefinedCMapPosition(std::string_view name) {
  const auto at = std::find(std::begin(kNames), std::end(kNames), name);
  // Counting from 1 leaves 0 free to mean "not predefined". "78-EUC-H" gives 1 (resource id 11001)
  // and "WP-Symbol", the last name, gives 165 (resource id 11165).
  return at == std::end(kNames) ? 0 : static_cast<int32_t>(at - std::begin(kNames)) + 1;
}

// A returned text is never empty: an unlisted name, a listed name without a packed entry and an
// entry that does not inflate all end as nullopt, so the caller has one failure case to handle.
std::optional<std::string> PredefinedCMapText(std::string_view name) {
  // The name list decides first, so a packed entry whose name is not in kNames is not served.
  if (PredefinedCMapPosition(name) == 0) return std::nullopt;
  const auto entry = resources::PredefinedCMapResource(name);
  if (!entry) return std::nullopt;
  std::string text = tables_detail::Inflate(*entry);
  // Inflate reports damage as an empty string, not as an error, so it has to be turned into
  // nullopt here.
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace quarvel::pdf::fonts
