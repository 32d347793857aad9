// TPDFCMapRegistry: the document's CMaps: the registry lookup, loading a
// predefined CMap, and code splitting.
#include "pdf/fonts/cmap_registry.h"

#include <algorithm>

#include "base/limits.h"
#include "pdf/fonts/font_tables.h"

namespace quarvel::pdf::fonts {

const TMarrickPDFLibraryCMap* TPDFCMapRegistry::CMap(int32_t id) const {
  if (id < 0 || id >= CMapCount()) return nullptr;
  return FCMaps[static_cast<size_t>(id)].get();
}

int32_t TPDFCMapRegistry::Find(std::string_view name) const {
  if (name.empty()) return -1;
  const auto it = FByName.find(std::string(name));
  return it == FByName.end() ? -1 : it->second;
}

int32_t TPDFCMapRegistry::Register(std::unique_ptr<TMarrickPDFLibraryCMap> cmap, std::vector<int32_t>& chain) {
  const auto id = static_cast<int32_t>(FCMaps.size());
  FCMaps.push_back(std::move(cmap));
  TMarrickPDFLibraryCMap& added = *FCMaps.back();
  if (!added.FCMapName.empty()) FByName.emplace(added.FCMapName, id);
  // The parent named by usecmap, loaded now when it is predefined. The chain
  // is followed kMaxCMapUseDepth levels at most, and a CMap already in the
  // chain (itself included) is not linked: A usecmap A, or A usecmap B
  // usecmap A, ends with the last link missing.
  if (added.FUseCMap == -1 && !added.FUseCMapName.empty() &&
      chain.size() < static_cast<size_t>(limits::kMaxCMapUseDepth)) {
    chain.push_back(id);
    const std::string useName = added.FUseCMapName;
    const int32_t parent = Load(useName, chain);
    chain.pop_back();
    if (parent >= 0 && parent != id && std::find(chain.begin(), chain.end(), parent) == chain.end()) {
      FCMaps[static_cast<size_t>(id)]->FUseCMap = parent;
    }
  }
  return id;
}

int32_t TPDFCMapRegistry::Load(std::string_view name, std::vector<int32_t>& chain) {
  if (name.empty()) return -1;
  if (const int32_t id = Find(name); id >= 0) return id;
  const std::optional<std::string> text = FPredefined ? FPredefined(name) : PredefinedCMapText(name);
  if (!text) return -1;
  auto cmap = TMarrickPDFLibraryCMapParser::ParseCMap(*text);
  cmap->FCMapName = std::string(name);
  return Register(std::move(cmap), chain);
}

int32_t TPDFCMapRegistry::ResourcesAddCMapFromString(const std::string& name, std::string_view text) {
  if (const int32_t id = Find(name); id >= 0) return id;
  auto cmap = TMarrickPDFLibraryCMapParser::ParseCMap(text);
  cmap->FCMapName = name;
  std::vector<int32_t> chain;
  return Register(std::move(cmap), chain);
}

int32_t TPDFCMapRegistry::AddCMap(std::unique_ptr<TMarrickPDFLibraryCMap> cmap) {
  if (cmap == nullptr) return -1;
  if (const int32_t id = Find(cmap->FCMapName); id >= 0) return id;
  std::vector<int32_t> chain;
  return Register(std::move(cmap), chain);
}

int32_t TPDFCMapRegistry::GetCMAP(std::string_view name) {
  std::vector<int32_t> chain;
  return Load(name, chain);
}

int32_t TPDFCMapRegistry::ResourceCMapGetValue(int32_t id, uint32_t code) const {
  const TMarrickPDFLibraryCMap* cmap = CMap(id);
  if (cmap == nullptr) return -1;
  std::array<uint16_t, 4> codes{};
  if (cmap->GetValue(code, codes) > 0) return codes[0];
  // One usecmap level only.
  const TMarrickPDFLibraryCMap* parent = cmap->FUseCMap != -1 ? CMap(cmap->FUseCMap) : nullptr;
  if (parent != nullptr && parent->GetValue(code, codes) > 0) return codes[0];
  return -1;
}

void TPDFCMapRegistry::ResourceCMapCodeSplit(int32_t id, pdf::TBytesView text, std::vector<uint16_t>& codes) const {
  codes.clear();
  const TMarrickPDFLibraryCMap* cmap = CMap(id);
  if (cmap == nullptr || text.empty()) return;
  const auto byte = [&text](size_t i) { return static_cast<uint16_t>(static_cast<uint8_t>(text[i])); };
  const size_t size = text.size();
  codes.reserve(size);
  if (cmap->SingleByteCMap()) {
    // A byte the CMap maps is a code; an unmapped byte starts a two-byte
    // code (a last byte alone stays one byte).
    size_t pos = 0;
    while (pos < size) {
      if (pos + 1 < size && ResourceCMapGetValue(id, byte(pos)) == -1) {
        codes.push_back(static_cast<uint16_t>((byte(pos) << 8) | byte(pos + 1)));
        pos += 2;
      } else {
        codes.push_back(byte(pos));
        pos += 1;
      }
    }
    return;
  }
  for (size_t pos = 0; pos + 1 < size; pos += 2) {
    codes.push_back(static_cast<uint16_t>((byte(pos) << 8) | byte(pos + 1)));
  }
}

}  // namespace quarvel::pdf::fonts
