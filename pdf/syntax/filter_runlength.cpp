// Run-length decoding: a length byte 0-127 copies the next length + 1
// bytes, 129-255 repeats the next byte 257 - length times, 128 ends.
#include <algorithm>

#include "pdf/syntax/filters.h"

namespace quarvel::filters {

std::string DecodeRunLength(std::string_view data, size_t maxOut) {
  std::string out;
  out.reserve(std::min(maxOut, data.size() * 2));
  size_t pos = 0;
  while (pos < data.size() && out.size() < maxOut) {
    unsigned len = static_cast<unsigned char>(data[pos++]);
    if (len == 128)
      break;
    size_t room = maxOut - out.size();
    if (len < 128) {
      size_t n = std::min({size_t(len) + 1, data.size() - pos, room});
      out.append(data.substr(pos, n));
      pos += len + 1;  // may step past the end: the loop then stops
    } else {
      if (pos >= data.size())
        break;
      out.append(std::min(size_t(257 - len), room), data[pos++]);
    }
  }
  return out;
}

}  // namespace quarvel::filters
