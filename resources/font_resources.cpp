/*
 * Looks up built-in font tables and predefined CMaps by name in two packs linked into the program.
 * Each pack's directory is parsed on first use and kept, and the lookups then search that list.
 * The entries are views into the linked arrays, so nothing is copied and the streams stay
 * compressed.
 */
#include "resources/font_resources.h"

#include <cstdint>
#include <vector>

extern const unsigned char quarvel_font_tables[];
extern const std::size_t quarvel_font_tables_size;
extern const unsigned char quarvel_font_cmaps[];
extern const std::size_t quarvel_font_cmaps_size;

namespace quarvel::resources {
namespace {

// Built byte by byte, so it works at unaligned positions and on hosts of either byte order.
uint32_t ReadU32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A pack: "QVPK", u32 count, then per entry a u8 name length, the name, u32
// offset, u32 compressed length, u32 inflated length (little-endian); the
// zlib streams follow. A damaged pack reads as the entries before the damage.
std::vector<TPackedResource> ReadPack(const unsigned char* data, size_t size) {
  std::vector<TPackedResource> entries;
  if (size < 8 || std::string_view(reinterpret_cast<const char*>(data), 4) != "QVPK") return entries;
  const uint32_t count = ReadU32(data + 4);
  size_t pos = 8;
  for (uint32_t i = 0; i < count; ++i) {
    if (pos >= size) break;
    const size_t nameLength = data[pos];
    // An entry's header takes 1 + name length + 12 bytes, so "latin" needs 18. The check on pos
    // above keeps size - pos from wrapping.
    if (size - pos < 1 + nameLength + 12) break;
    const char* name = reinterpret_cast<const char*>(data + pos + 1);
    const uint32_t offset = ReadU32(data + pos + 1 + nameLength);
    const uint32_t length = ReadU32(data + pos + 5 + nameLength);
    const uint32_t inflated = ReadU32(data + pos + 9 + nameLength);
    pos += 1 + nameLength + 12;
    // Offsets count from the start of the pack. Testing offset first keeps size - offset from
    // wrapping, which a plain offset + length check would not guard against where size_t has 32
    // bits.
    if (offset > size || length > size - offset) break;
    entries.push_back({std::string_view(name, nameLength),
                       std::string_view(reinterpret_cast<const char*>(data + offset), length), inflated});
  }
  return entries;
}

// A linear search with exact, case-sensitive names; the first of any duplicates wins.
std::optional<TPackedResource> Find(std::span<const TPackedResource> entries, std::string_view name) {
  for (const auto& entry : entries)
    if (entry.Name == name) return entry;
  return std::nullopt;
}

}  // namespace

std::span<const TPackedResource> FontTableResources() {
  // A function-local static is initialised once, even with concurrent first calls, so the returned
  // span stays valid afterwards.
  static const std::vector<TPackedResource> entries = ReadPack(quarvel_font_tables, quarvel_font_tables_size);
  return entries;
}

std::optional<TPackedResource> FontTableResource(std::string_view name) {
  return Find(FontTableResources(), name);
}

std::span<const TPackedResource> PredefinedCMapResources() {
  static const std::vector<TPackedResource> entries = ReadPack(quarvel_font_cmaps, quarvel_font_cmaps_size);
  return entries;
}

std::optional<TPackedResource> PredefinedCMapResource(std::string_view name) {
  return Find(PredefinedCMapResources(), name);
}

}  // namespace quarvel::resources
