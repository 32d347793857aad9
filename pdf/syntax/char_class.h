// Byte classes of PDF syntax, looked up in one table so that the lexer's
// inner loops cost a load and a mask per byte.
#pragma once

#include <array>
#include <cstdint>

namespace quarvel::pdf::chars {

inline constexpr uint8_t kWhite = 1;
inline constexpr uint8_t kDelimiter = 2;
inline constexpr uint8_t kDigit = 4;
inline constexpr uint8_t kHexDigit = 8;
inline constexpr uint8_t kOctalDigit = 16;

inline constexpr std::array<uint8_t, 256> kClassTable = [] {
  std::array<uint8_t, 256> t{};
  for (unsigned char c : {0x00, 0x09, 0x0A, 0x0C, 0x0D, 0x20}) t[c] |= kWhite;
  for (unsigned char c : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '%'}) t[c] |= kDelimiter;
  for (int c = '0'; c <= '9'; ++c) t[c] |= kDigit | kHexDigit;
  for (int c = '0'; c <= '7'; ++c) t[c] |= kOctalDigit;
  for (int c = 'A'; c <= 'F'; ++c) t[c] |= kHexDigit;
  for (int c = 'a'; c <= 'f'; ++c) t[c] |= kHexDigit;
  return t;
}();

inline bool Is(char c, uint8_t cls) { return (kClassTable[static_cast<uint8_t>(c)] & cls) != 0; }
inline bool IsWhite(char c) { return Is(c, kWhite); }
inline bool IsDelimiter(char c) { return Is(c, kDelimiter); }
inline bool IsWhiteOrDelimiter(char c) { return Is(c, kWhite | kDelimiter); }
inline bool IsDigit(char c) { return Is(c, kDigit); }
inline bool IsHexDigit(char c) { return Is(c, kHexDigit); }
inline bool IsOctalDigit(char c) { return Is(c, kOctalDigit); }

// Value of a hexadecimal digit; only meaningful when IsHexDigit(c).
inline int HexValue(char c) {
  const auto u = static_cast<uint8_t>(c);
  return u <= '9' ? u - '0' : (u | 0x20) - 'a' + 10;
}

}  // namespace quarvel::pdf::chars
