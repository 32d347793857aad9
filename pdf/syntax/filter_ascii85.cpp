// ASCII base-85 decoding.
#include <algorithm>
#include <cstdint>

#include "pdf/syntax/filters.h"

namespace quarvel::filters {

namespace {

// The six PDF white-space bytes: NUL, TAB, LF, FF, CR and SPACE.
inline bool IsWhiteSpace(unsigned char c) {
  return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32;
}

// Appends up to n bytes of the big-endian value, within the cap.
inline bool Put(std::string& out, uint32_t value, size_t n, size_t maxOut) {
  char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
  size_t room = maxOut - out.size();
  out.append(bytes, n < room ? n : room);
  return n <= room;
}

}  // namespace

std::string DecodeASCII85(std::string_view data, size_t maxOut) {
  std::string out;
  size_t pos = 0;
  while (pos < data.size() && IsWhiteSpace(data[pos]))
    ++pos;
  // Some writers frame the data as "<~ ... ~>"; "<~" is never valid data.
  if (data.substr(pos, 2) == "<~")
    pos += 2;
  out.reserve(std::min(maxOut, (data.size() - pos) / 5 * 4 + 4));

  uint32_t value = 0;
  int count = 0;
  for (; pos < data.size(); ++pos) {
    unsigned char c = data[pos];
    if (IsWhiteSpace(c))
      continue;
    if (c == 'z') {
      // Four zero bytes; a partly collected group before it is dropped.
      value = 0;
      count = 0;
      if (!Put(out, 0, 4, maxOut))
        return out;
      continue;
    }
    if (c < '!' || c > 'u')
      break;  // "~" of the end marker, or a byte that cannot belong here
    value = value * 85 + (c - '!');  // groups above 2^32 - 1 wrap
    if (++count == 5) {
      if (!Put(out, value, 4, maxOut))
        return out;
      value = 0;
      count = 0;
    }
  }
  if (count >= 2) {
    // Complete the group with the highest digit; it yields count - 1 bytes.
    for (int i = count; i < 5; ++i)
      value = value * 85 + 84;
    Put(out, value, size_t(count - 1), maxOut);
  }
  return out;
}

}  // namespace quarvel::filters
