// Lookup tables for the fax codes: the modified Huffman run lengths of
// white and black (terminating, make-up and the extended make-up codes both
// colours share) and the two-dimensional mode codes. Each table is indexed
// by the next bits of the data, most significant first, so one lookup finds
// a code of any length.
#pragma once

#include <array>
#include <cstdint>

namespace quarvel::codecs::ccitt {

// Bits a run-length table is indexed by: the longest white code has 12
// bits, the longest black code 13.
inline constexpr int kWhiteLookupBits = 12;
inline constexpr int kBlackLookupBits = 13;

// A run-length entry holds the run in its high 12 bits and the code length
// in its low 4 bits. Length 0: no run code starts with these bits (an EOL,
// another extension code or damage). Runs below 64 end a run; larger ones
// are make-up codes that more codes follow.
inline constexpr int RunOf(uint16_t entry) { return entry >> 4; }
inline constexpr int CodeLengthOf(uint16_t entry) { return entry & 15; }

extern const std::array<uint16_t, 1 << kWhiteLookupBits> kWhiteRuns;
extern const std::array<uint16_t, 1 << kBlackLookupBits> kBlackRuns;

// Two-dimensional mode codes are at most 7 bits long. The seven vertical
// modes come first, in the order of their offset a1 - b1 from -3 to 3.
enum TMode : uint8_t {
  kVL3, kVL2, kVL1, kV0, kVR1, kVR2, kVR3,
  kPass,
  kHorizontal,
  // Seven bits that start no mode code: an extension code (0000001xxx),
  // an EOL or damage.
  kModeEscape,
};
inline constexpr int kModeLookupBits = 7;

// A mode entry holds the mode in its high 4 bits and the code length in
// its low 4 bits.
inline constexpr TMode ModeOf(uint8_t entry) { return TMode(entry >> 4); }
inline constexpr int ModeLengthOf(uint8_t entry) { return entry & 15; }

extern const std::array<uint8_t, 1 << kModeLookupBits> kModes;

// The extension code that enters uncompressed mode: 0000001 111.
inline constexpr uint32_t kUncompressedCode = 0x0F;
inline constexpr int kUncompressedCodeLength = 10;

}  // namespace quarvel::codecs::ccitt
