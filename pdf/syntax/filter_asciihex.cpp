// ASCII hexadecimal decoding.
#include <algorithm>

#include "pdf/syntax/filters.h"

namespace quarvel::filters {

namespace {

constexpr int kSkip = -1;     // white space and other bytes between digits
constexpr int kBadDigit = -2;  // a letter past "F": its pair gives 0

inline int DigitValue(unsigned char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if ((c >= 'G' && c <= 'Z') || (c >= 'g' && c <= 'z'))
    return kBadDigit;
  return kSkip;
}

inline char PairValue(int hi, int lo) {
  return hi < 0 || lo < 0 ? char(0) : char(hi * 16 + lo);
}

}  // namespace

std::string DecodeASCIIHex(std::string_view data, size_t maxOut) {
  std::string out;
  out.reserve(std::min(maxOut, data.size() / 2 + 1));
  int hi = kSkip;  // first digit of the pending pair, kSkip when none
  for (unsigned char c : data) {
    if (c == '>')
      break;
    int d = DigitValue(c);
    if (d == kSkip)
      continue;
    if (hi == kSkip) {
      hi = d;
      continue;
    }
    if (out.size() >= maxOut)
      return out;
    out.push_back(PairValue(hi, d));
    hi = kSkip;
  }
  if (hi != kSkip && out.size() < maxOut)
    out.push_back(PairValue(hi, 0));  // an odd final digit is completed with 0
  return out;
}

}  // namespace quarvel::filters
