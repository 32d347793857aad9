// TPDFCMapRegistry: the CMaps of one document, in registration order (a
// font refers to its encoding CMap by index), with the predefined CMaps
// loaded on first use, the code lookup and the splitting of shown strings
// into codes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/bytes.h"
#include "pdf/fonts/cmap.h"

namespace quarvel::pdf::fonts {

class TPDFCMapRegistry {
 public:
  // Registers CMap text under a name and returns its index; a CMap already
  // registered under that (non-empty) name is returned without parsing.
  int32_t ResourcesAddCMapFromString(const std::string& name, std::string_view text);
  // The index of the CMap of that name: a registered one, else a
  // predefined one loaded now (with its usecmap parent), else -1.
  int32_t GetCMAP(std::string_view name);
  // The CID (first value) of a code, or -1; one usecmap level is followed.
  int32_t ResourceCMapGetValue(int32_t id, uint32_t code) const;
  // Splits a decoded string into codes by the CMap at id (-1: no codes).
  void ResourceCMapCodeSplit(int32_t id, pdf::TBytesView text, std::vector<uint16_t>& codes) const;

  // Registers a CMap built elsewhere (an identity CMap, say) under its
  // FCMapName; as ResourcesAddCMapFromString, a name already registered
  // gives that index and the new CMap is dropped. A use name is resolved.
  int32_t AddCMap(std::unique_ptr<TMarrickPDFLibraryCMap> cmap);

  // Where predefined CMap texts come from: PredefinedCMapText (font_tables.h)
  // unless set otherwise (tests and the fuzzer give their own).
  using TCMapTextSource = std::function<std::optional<std::string>(std::string_view)>;
  void SetPredefinedSource(TCMapTextSource source) { FPredefined = std::move(source); }

  const TMarrickPDFLibraryCMap* CMap(int32_t id) const;
  int32_t CMapCount() const { return static_cast<int32_t>(FCMaps.size()); }

 private:
  // The index of a registered CMap of that (non-empty) name, or -1.
  int32_t Find(std::string_view name) const;
  // GetCMAP with the usecmap chain that led here (indexes), for the depth
  // limit and the cycle check.
  int32_t Load(std::string_view name, std::vector<int32_t>& chain);
  // Appends a CMap and links the CMap its use name names.
  int32_t Register(std::unique_ptr<TMarrickPDFLibraryCMap> cmap, std::vector<int32_t>& chain);

  std::vector<std::unique_ptr<TMarrickPDFLibraryCMap>> FCMaps;
  std::unordered_map<std::string, int32_t> FByName;  // the first CMap of each non-empty name
  TCMapTextSource FPredefined;
};

}  // namespace quarvel::pdf::fonts
