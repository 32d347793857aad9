// TMarrickPDFLibraryCMap: one CMap (an encoding CMap of a composite font,
// or a ToUnicode map): codespace ranges, CID ranges and bf ranges in file
// order, the code lookup, and the sections used by document font objects.
// TMarrickPDFLibraryCMapParser builds one from CMap text.
//
// (Interface agreed between the CMap code and the font analysis; the CMap
// code may add members.)
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::pdf::fonts {

enum TPDFMarrickPDFLibraryCMapType : uint8_t { cmapToCode = 0, cmapToUnicode = 1, cmapGIDToCID = 2 };

struct TMarrickPDFLibraryCMapRange {
  uint32_t StartCode = 0;
  uint32_t EndCode = 0;
  std::array<uint16_t, 4> Value{};
};

class TMarrickPDFLibraryCMap {
 public:
  // Fills up to four 16-bit values for a code; returns how many are
  // meaningful, or -1 when the CMap does not map the code.
  int32_t GetValue(uint32_t code, std::array<uint16_t, 4>& codes) const;

  void SetIdentityMapping() { FIdentityMapping = true; }
  bool IdentityMapping() const { return FIdentityMapping; }
  bool SingleByteCMap() const { return FSingleByteCMap; }
  const std::vector<TMarrickPDFLibraryCMapRange>& CodespaceRanges() const { return FCodespaceRanges; }
  // The digits of the first codespace range's first code ("<00>" has 2).
  int32_t FirstCodespaceDigits() const { return FFirstCodespaceDigits; }

  std::string FCMapName;
  std::string FUseCMapName;
  int32_t FUseCMap = -1;
  TPDFMarrickPDFLibraryCMapType FCMapType = cmapToCode;

 private:
  friend class TMarrickPDFLibraryCMapParser;
  std::vector<TMarrickPDFLibraryCMapRange> FCodespaceRanges;
  std::vector<TMarrickPDFLibraryCMapRange> FCIDRanges;
  std::vector<TMarrickPDFLibraryCMapRange> FBFRanges;
  bool FIdentityMapping = false;
  bool FSingleByteCMap = false;
  int32_t FFirstCodespaceDigits = 0;
};

class TMarrickPDFLibraryCMapParser {
 public:
  // A new CMap built from CMap text (never fails: what does not parse is
  // skipped).
  static std::unique_ptr<TMarrickPDFLibraryCMap> ParseCMap(std::string_view text);
};

}  // namespace quarvel::pdf::fonts
