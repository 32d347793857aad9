// Fuzz target for CMaps: the input is CMap text. It is parsed, registered
// in a registry whose predefined CMaps are a few small texts (among them
// the input again, so that usecmap can name itself or form cycles), and
// codes are looked up and strings split. The indexed lookup must answer as
// a scan of the ranges in file order does.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pdf/fonts/cmap.h"
#include "pdf/fonts/cmap_registry.h"

namespace {

using namespace quarvel::pdf::fonts;

// The reference lookups are quadratic: only for CMaps this small.
constexpr size_t kMaxReferenceRanges = 2048;
constexpr size_t kMaxReferenceCodes = 256;

void Check(bool ok) {
  if (!ok) std::abort();
}

// GetValue as a scan of the ranges in file order.
int32_t Reference(const TMarrickPDFLibraryCMap& cmap, uint32_t code, std::array<uint16_t, 4>& codes) {
  codes.fill(0);
  if (cmap.IdentityMapping()) {
    codes[0] = static_cast<uint16_t>(code);
    return code <= 0x7FFFFFFFu ? static_cast<int32_t>(code) : -1;
  }
  if ((cmap.FCMapType == cmapToCode || cmap.FCMapType == cmapGIDToCID) && !cmap.CIDRanges().empty()) {
    for (const auto& r : cmap.CIDRanges()) {
      if (r.StartCode <= code && code <= r.EndCode) {
        codes[0] = static_cast<uint16_t>(r.Value[0] + (code - r.StartCode));
        return 1;
      }
    }
    return -1;
  }
  for (const auto& r : cmap.BFRanges()) {
    if (code < r.StartCode || code > r.EndCode) continue;
    int32_t count = 0;
    codes.fill(0);
    for (int j = 0; j < 4; ++j) {
      if (r.Value[j] == 0) continue;
      codes[j] = static_cast<uint16_t>(r.Value[j] + (code - r.StartCode));
      if (codes[j] != 0) count = j + 1;
    }
    if (count > 0) return count;
  }
  codes.fill(0);
  return -1;
}

void CheckLookups(const TMarrickPDFLibraryCMap& cmap, const std::vector<uint32_t>& codes) {
  const bool reference = cmap.CIDRanges().size() + cmap.BFRanges().size() <= kMaxReferenceRanges;
  for (const uint32_t code : codes) {
    std::array<uint16_t, 4> got{};
    const int32_t result = cmap.GetValue(code, got);
    Check(result >= -1);
    if (result == -1) Check(got == (std::array<uint16_t, 4>{}));
    if (!reference) continue;
    std::array<uint16_t, 4> expect{};
    Check(Reference(cmap, code, expect) == result);
    Check(got == expect);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string text(reinterpret_cast<const char*>(bytes), size);

  TPDFCMapRegistry registry;
  const std::map<std::string, std::string> predefined = {
      {"Identity-H", "begincmap 1 begincidrange <0000> <ffff> 0 endcidrange endcmap"},
      {"Identity-V", "begincmap /Identity-H usecmap endcmap"},
      {"Loop", "begincmap /Loop usecmap 1 begincidchar <01> 1 endcidchar endcmap"},
      {"Ping", "begincmap /Pong usecmap endcmap"},
      {"Pong", "begincmap /Ping usecmap endcmap"},
      {"Again", text},
  };
  registry.SetPredefinedSource([&predefined](std::string_view name) -> std::optional<std::string> {
    auto it = predefined.find(std::string(name));
    if (it == predefined.end()) return std::nullopt;
    return it->second;
  });

  const int32_t id = registry.ResourcesAddCMapFromString("Fuzz", text);
  Check(id == 0);
  Check(registry.CMapCount() >= 1 && registry.CMapCount() <= 8);
  const TMarrickPDFLibraryCMap& cmap = *registry.CMap(id);
  for (int32_t i = 0; i < registry.CMapCount(); ++i) {
    const int32_t parent = registry.CMap(i)->FUseCMap;
    Check(parent >= -1 && parent < registry.CMapCount() && parent != i);
  }

  // Codes to look up: the small ones, the edges of the first ranges and a
  // few taken from the input.
  std::vector<uint32_t> codes;
  for (uint32_t c = 0; c < 0x110; ++c) codes.push_back(c);
  for (const auto* list : {&cmap.CIDRanges(), &cmap.BFRanges()}) {
    for (size_t i = 0; i < list->size() && codes.size() < 0x110 + kMaxReferenceCodes; ++i) {
      const auto& r = (*list)[i];
      for (uint32_t c : {r.StartCode - 1, r.StartCode, r.EndCode, r.EndCode + 1}) codes.push_back(c);
    }
  }
  for (size_t i = 0; i + 4 <= size && i < 64; i += 4) {
    codes.push_back(uint32_t(bytes[i]) << 24 | uint32_t(bytes[i + 1]) << 16 | uint32_t(bytes[i + 2]) << 8 | bytes[i + 3]);
  }
  CheckLookups(cmap, codes);
  for (int32_t i = 0; i < registry.CMapCount(); ++i) {
    for (uint32_t c : {0u, 1u, 0x41u, 0xFFFFu}) {
      const int32_t v = registry.ResourceCMapGetValue(i, c);
      Check(v >= -1 && v <= 0xFFFF);
    }
  }

  // Splitting the first bytes of the input by the CMap.
  const std::string shown = text.substr(0, 64);
  std::vector<uint16_t> split;
  registry.ResourceCMapCodeSplit(id, shown, split);
  if (cmap.SingleByteCMap()) {
    Check(split.size() >= shown.size() / 2 && split.size() <= shown.size());
  } else {
    Check(split.size() == shown.size() / 2);
  }
  registry.ResourceCMapCodeSplit(-1, shown, split);
  Check(split.empty());

  // The names that load predefined texts.
  const int32_t again = registry.GetCMAP("Again");
  Check(again >= 0 && registry.GetCMAP("Again") == again);
  for (const char* name : {"Identity-V", "Loop", "Ping", "Nothing"}) {
    const int32_t loaded = registry.GetCMAP(name);
    Check(loaded >= -1 && loaded < registry.CMapCount());
  }
  Check(registry.CMapCount() <= 16);

  // Sections filled from the input's bytes.
  TMarrickPDFLibraryCMap sections;
  for (size_t i = 0; i + 3 <= size && i < 3 * 128; i += 3) {
    sections.AddMapping(1 + (bytes[i] & 1), bytes[i + 1], text.substr(i + 2, 1 + (bytes[i] >> 7)));
  }
  std::string target;
  for (uint32_t c = 0; c < 0x100; c += 7) {
    sections.GetMappingToWord(0, c);
    sections.GetMappingToWideString(1, c);
    const bool found = sections.GetMappingToByteArray(2, c, target);
    Check(found && !target.empty() && target.size() <= 2);
    Check(sections.ContainsCode(1, c) == (sections.GetMappingToWideString(1, c).size() > 0));
  }
  return 0;
}
