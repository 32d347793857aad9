// The bit reader of the fax decoder: the data most significant bit first,
// read 32 bits at a time so that one table lookup finds a whole code.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

namespace quarvel::codecs::ccitt {

// Bits past the end of the data read as zero, so lookups need no bounds
// check of their own; a code that reached into them shows as a position
// past the end (Overrun).
class TFaxBits {
 public:
  explicit TFaxBits(std::span<const uint8_t> data)
      : FData(data.data()), FSize(data.size()), FEnd(uint64_t(data.size()) * 8) {}

  // The 32 bits from position at.
  uint32_t PeekAt(uint64_t at) const {
    const uint64_t byte = at >> 3;
    uint64_t v = 0;
    if (byte < FSize && FSize - byte >= 8) {
      std::memcpy(&v, FData + byte, 8);
      if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap64(v);
    } else {
      for (uint64_t i = 0; i < 8; ++i)
        v = v << 8 | (byte + i < FSize ? FData[byte + i] : 0u);
    }
    return uint32_t((v << (at & 7)) >> 32);
  }

  uint32_t Peek() const { return PeekAt(FPos); }
  void Skip(uint64_t n) { FPos += n; }
  void SkipTo(uint64_t at) { FPos = at; }
  void Align() { FPos = (FPos + 7) & ~uint64_t(7); }
  uint64_t Pos() const { return FPos; }
  bool Overrun() const { return FPos > FEnd; }

  // Zero bits from position at to the next one bit; -1 when no one bit
  // follows (the rest of the data is zero, or there is none).
  int64_t ZerosFrom(uint64_t at) const {
    for (uint64_t p = at; p < FEnd; p += 32) {
      const uint32_t w = PeekAt(p);
      if (w != 0)
        return int64_t(p - at) + std::countl_zero(w);
    }
    return -1;
  }

 private:
  const uint8_t* FData;
  uint64_t FSize;
  uint64_t FEnd;
  uint64_t FPos = 0;
};

}  // namespace quarvel::codecs::ccitt
