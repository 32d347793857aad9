// Reading the Params text of Convert: words separated by blanks only, read
// as signed 32-bit integers in decimal or hex.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarvel::server {

// The N-th word (from 1) of text; words are runs of characters other than
// U+0020, so tabs and line breaks belong to words. "" when there are fewer.
std::u16string NthWord(std::u16string_view text, int n);

// A word as a signed 32-bit integer: an optional sign, then decimal digits
// or hex after "$", "x", "X", "0x" or "0X". Anything else, or a value
// outside the 32-bit range, reads as 0.
int32_t ParamToInt(std::u16string_view word);

}  // namespace quarvel::server
