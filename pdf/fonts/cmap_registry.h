// TPDFCMapRegistry: the CMaps of one document, in registration order (a
// font refers to its encoding CMap by index), with the predefined CMaps
// loaded on first use, the code lookup and the splitting of shown strings
// into codes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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

  const TMarrickPDFLibraryCMap* CMap(int32_t id) const;
  int32_t CMapCount() const { return static_cast<int32_t>(FCMaps.size()); }

 private:
  std::vector<std::unique_ptr<TMarrickPDFLibraryCMap>> FCMaps;
};

}  // namespace quarvel::pdf::fonts
