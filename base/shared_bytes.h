// Bytes shared by everything that reads them and released with the last
// reader: held in memory, or a file mapped read-only (installed font files,
// of which a page reads only the tables and glyphs it uses).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace quarvel {

using TSharedByteSpan = std::shared_ptr<const std::span<const uint8_t>>;

// The bytes, moved into shared ownership.
inline TSharedByteSpan ShareBytes(std::vector<uint8_t> bytes) {
  struct TOwner {
    std::vector<uint8_t> Bytes;
    std::span<const uint8_t> View;
  };
  auto owner = std::make_shared<TOwner>();
  owner->Bytes = std::move(bytes);
  owner->View = owner->Bytes;
  return TSharedByteSpan(owner, &owner->View);
}

}  // namespace quarvel
