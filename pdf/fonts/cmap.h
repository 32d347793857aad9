// TMarrickPDFLibraryCMap: one CMap (an encoding CMap of a composite font,
// or a ToUnicode map): codespace ranges, CID ranges and bf ranges in file
// order, the code lookup, and the sections used by document font objects.
// TMarrickPDFLibraryCMapParser builds one from CMap text.
//
// (Interface agreed between the CMap code and the font analysis; the CMap
// code may add members.)
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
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

// One section: explicit mappings of one input size (bytes of the code) and
// one target size (bytes of the value), codes ascending, targets in the same
// order (TargetSize bytes each).
struct TMarrickPDFLibraryCMapSection {
  int32_t InputSize = 0;
  int32_t TargetSize = 0;
  std::vector<uint32_t> Inputs;
  std::string Targets;
};

// The lookup index over one list of ranges: the code axis cut into
// segments, each with the first range (in file order) that covers it. Built
// on the first lookup, dropped when ranges are added; a copy starts empty.
class TCMapRangeIndex {
 public:
  TCMapRangeIndex() = default;
  TCMapRangeIndex(const TCMapRangeIndex&) {}
  TCMapRangeIndex& operator=(const TCMapRangeIndex&) {
    Reset();
    return *this;
  }
  void Reset();
  // The index of the first range that covers code, or -1; with valuedOnly
  // only ranges with a non-zero Value unit count. Builds the index on first
  // use (safe from several threads); the ranges and valuedOnly must be the
  // same on every call until Reset.
  int32_t Find(const std::vector<TMarrickPDFLibraryCMapRange>& ranges, uint32_t code, bool valuedOnly) const;

 private:
  void Build(const std::vector<TMarrickPDFLibraryCMapRange>& ranges, bool valuedOnly) const;
  mutable std::mutex FMutex;
  mutable std::atomic<bool> FReady{false};
  mutable std::vector<uint64_t> FStarts;  // segment starts, ascending
  mutable std::vector<int32_t> FOwner;    // per segment: range index or -1
};

class TCMapParse;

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
  const std::vector<TMarrickPDFLibraryCMapRange>& CIDRanges() const { return FCIDRanges; }
  const std::vector<TMarrickPDFLibraryCMapRange>& BFRanges() const { return FBFRanges; }

  // Append one range each (the CodeSize of a codespace range is kept in
  // Value[0]). Past limits::kMaxCMapEntries entries nothing more is kept
  // (the call returns false).
  bool AddCodespaceRange(uint32_t startCode, uint32_t endCode, int32_t codeSize);
  bool AddCIDRange(uint32_t startCode, uint32_t endCode, uint16_t firstCID);
  // Up to four UTF-16 units of the destination are kept.
  bool AddBFRange(uint32_t startCode, uint32_t endCode, std::u16string_view destination);
  bool AddBFRange(uint32_t startCode, uint32_t endCode, const std::array<uint16_t, 4>& units);

  // Sections (the Unicode-to-code tables of document font objects). AddMapping adds to the
  // section of that input size and of the target's length (an equal code
  // goes after the ones already there).
  void AddMapping(int32_t inputSize, uint32_t code, std::string_view target);
  // True for an identity CMap or when a section of that input size has the
  // code.
  bool ContainsCode(int32_t inputSize, uint32_t code) const;
  // A one-byte target, or a two-byte target read big-endian, of the first
  // section (of that input size; any when inputSize is 0) with the code;
  // else 0.
  uint16_t GetMappingToWord(int32_t inputSize, uint32_t code) const;
  // The target bytes as big-endian UTF-16 units (a one-byte target, and an
  // odd last byte, is one unit); empty when no section has the code.
  std::u16string GetMappingToWideString(int32_t inputSize, uint32_t code) const;
  // The bytes to write for a code: the target of a section of that input
  // size with the code, else the target of code 32 in such a section, else
  // (input size 2) the code as two big-endian bytes. False when nothing
  // answered.
  bool GetMappingToByteArray(int32_t inputSize, uint32_t code, std::string& target) const;
  const std::vector<TMarrickPDFLibraryCMapSection>& Sections() const { return FSections; }

  std::string FCMapName;
  std::string FUseCMapName;
  int32_t FUseCMap = -1;
  TPDFMarrickPDFLibraryCMapType FCMapType = cmapToCode;

 private:
  friend class TMarrickPDFLibraryCMapParser;
  friend class TCMapParse;
  size_t EntryCount() const { return FCodespaceRanges.size() + FCIDRanges.size() + FBFRanges.size(); }
  // The first section of that input size (any input size when anySize) that
  // has the code, with the position of the code's first target in it.
  const TMarrickPDFLibraryCMapSection* FindSection(int32_t inputSize, uint32_t code, bool anySize, size_t& at) const;

  std::vector<TMarrickPDFLibraryCMapSection> FSections;
  size_t FMappingCount = 0;
  std::vector<TMarrickPDFLibraryCMapRange> FCodespaceRanges;
  std::vector<TMarrickPDFLibraryCMapRange> FCIDRanges;
  std::vector<TMarrickPDFLibraryCMapRange> FBFRanges;
  bool FIdentityMapping = false;
  bool FSingleByteCMap = false;
  int32_t FFirstCodespaceDigits = 0;
  TCMapRangeIndex FCIDIndex;
  TCMapRangeIndex FBFIndex;
};

class TMarrickPDFLibraryCMapParser {
 public:
  // A new CMap built from CMap text (never fails: what does not parse is
  // skipped).
  static std::unique_ptr<TMarrickPDFLibraryCMap> ParseCMap(std::string_view text);
};

}  // namespace quarvel::pdf::fonts
