// The sections of a TMarrickPDFLibraryCMap: the explicit code -> bytes
// tables of the document font objects.
#include <algorithm>

#include "base/limits.h"
#include "pdf/fonts/cmap.h"

namespace quarvel::pdf::fonts {

// Each section holds one pair of input and target sizes. Its Inputs stay sorted and its Targets
// are one packed byte string in the same order, so entry i starts at byte i * TargetSize. Lookups
// rely on both. Past the entry limit, which counts all sections together, a mapping is dropped
// silently.
void TMarrickPDFLibraryCMap::AddMapping(int32_t inputSize, uint32_t code, std::string_view target) {
  if (FMappingCount >= limits::kMaxCMapEntries) return;
  const auto targetSize = static_cast<int32_t>(target.size());
  auto section = std::find_if(FSections.begin(), FSections.end(), [&](const TMarrickPDFLibraryCMapSection& s) {
    return s.InputSize == inputSize && s.TargetSize == targetSize;
  });
  if (section == FSections.end()) {
    FSections.push_back({inputSize, targetSize, {}, {}});
    section = FSections.end() - 1;
  }
  // An equal code goes before the first larger one (after its equals).
  const auto at = std::upper_bound(section->Inputs.begin(), section->Inputs.end(), code);
  // Taken before the insert, which can invalidate the iterator. With codes 5 and 9 and two-byte
  // targets, adding 7 gives index 1, so its bytes go in at offset 2.
  const auto index = static_cast<size_t>(at - section->Inputs.begin());
  section->Inputs.insert(at, code);
  section->Targets.insert(index * target.size(), target);
  ++FMappingCount;
}

// Sections are searched in order of creation and the first hit wins; among equal codes in a
// section, lower_bound finds the one added first. The position is written to at only on success.
const TMarrickPDFLibraryCMapSection* TMarrickPDFLibraryCMap::FindSection(int32_t inputSize, uint32_t code,
                                                                          bool anySize, size_t& at) const {
  for (const auto& section : FSections) {
    if (!anySize && section.InputSize != inputSize) continue;
    const auto it = std::lower_bound(section.Inputs.begin(), section.Inputs.end(), code);
    if (it == section.Inputs.end() || *it != code) continue;
    at = static_cast<size_t>(it - section.Inputs.begin());
    return &section;
  }
  return nullptr;
}

bool TMarrickPDFLibraryCMap::ContainsCode(int32_t inputSize, uint32_t code) const {
  size_t at = 0;
  return FIdentityMapping || FindSection(inputSize, code, false, at) != nullptr;
}

uint16_t TMarrickPDFLibraryCMap::GetMappingToWord(int32_t inputSize, uint32_t code) const {
  size_t at = 0;
  // An input size of 0 matches the code in sections of any input size.
  const auto* section = FindSection(inputSize, code, inputSize == 0, at);
  if (section == nullptr) return 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(section->Targets.data()) + at * size_t(section->TargetSize);
  if (section->TargetSize == 1) return bytes[0];
  if (section->TargetSize == 2) return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
  // An empty target or one longer than two bytes gives 0, the same as an unmapped code.
  return 0;
}

std::u16string TMarrickPDFLibraryCMap::GetMappingToWideString(int32_t inputSize, uint32_t code) const {
  size_t at = 0;
  const auto* section = FindSection(inputSize, code, inputSize == 0, at);
  std::u16string text;
  if (section == nullptr) return text;
  const auto size = static_cast<size_t>(section->TargetSize);
  const auto* bytes = reinterpret_cast<const uint8_t*>(section->Targets.data()) + at * size;
  size_t i = 0;
  // Big-endian pairs become UTF-16 units, so a surrogate pair passes through as two units. An odd
  // last byte stands alone: 00 41 42 gives U+0041, U+0042.
  for (; i + 2 <= size; i += 2) text.push_back(static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1]));
  if (i < size) text.push_back(static_cast<char16_t>(bytes[i]));
  return text;
}

bool TMarrickPDFLibraryCMap::GetMappingToByteArray(int32_t inputSize, uint32_t code, std::string& target) const {
  target.clear();
  if (!FIdentityMapping) {
    size_t at = 0;
    const auto* section = FindSection(inputSize, code, false, at);
    if (section == nullptr) section = FindSection(inputSize, 32, false, at);  // the space's code
    if (section != nullptr) {
      const auto size = static_cast<size_t>(section->TargetSize);
      target.assign(section->Targets, at * size, size);
      return true;
    }
  }
  // Reached by an identity map, or when neither the code nor 32 is mapped at this size. A two-byte
  // code is then its own target: 0x1234 gives 12 34.
  if (inputSize == 2) {
    target.push_back(static_cast<char>((code >> 8) & 0xFF));
    target.push_back(static_cast<char>(code & 0xFF));
    return true;
  }
  return false;
}

}  // namespace quarvel::pdf::fonts
