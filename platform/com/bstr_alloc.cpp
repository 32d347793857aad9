// Our BSTR allocator: a 32-bit byte length, the characters, a zero.
#include <cstdlib>
#include <cstring>

#include "platform/com/bstr.h"

namespace quarvel::com {

BSTR SysAllocStringLen(const OLECHAR* s, uint32_t len) {
  // Keeps the byte length and the whole block size within 32 bits: the largest len, 2147483643,
  // needs 4294967292 bytes.
  if (len > (UINT32_MAX - 8) / 2) return nullptr;
  auto* raw = static_cast<unsigned char*>(std::malloc(4 + size_t(len) * 2 + 2));
  if (!raw) return nullptr;
  uint32_t bytes = len * 2;
  // The prefix counts bytes, without the final zero: "abc" stores 6.
  std::memcpy(raw, &bytes, 4);
  // Callers get a pointer 4 bytes into the block, so only SysFreeString, which steps back, may
  // free it.
  auto* chars = reinterpret_cast<OLECHAR*>(raw + 4);
  if (s) {
    std::memcpy(chars, s, size_t(len) * 2);
  } else {
    std::memset(chars, 0, size_t(len) * 2);
  }
  chars[len] = 0;
  return chars;
}

BSTR SysAllocString(const OLECHAR* s) {
  if (!s) return nullptr;
  uint32_t n = 0;
  while (s[n]) ++n;
  return SysAllocStringLen(s, n);
}

void SysFreeString(BSTR s) {
  if (s) std::free(reinterpret_cast<unsigned char*>(s) - 4);
}

uint32_t SysStringLen(BSTR s) {
  if (!s) return 0;
  uint32_t bytes;
  std::memcpy(&bytes, reinterpret_cast<unsigned char*>(s) - 4, 4);
  return bytes / 2;
}

}  // namespace quarvel::com
