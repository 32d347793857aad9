// TKexWordPairList: a map from 16-bit keys to 16-bit values kept as a list
// of pairs sorted by key. Fonts use it for CID-to-glyph maps and for the
// CID-to-Unicode tables of the character collections.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace quarvel::pdf::fonts {

class TKexWordPairList {
 public:
  using TPair = std::pair<uint16_t, uint16_t>;

  // Sets the value of key (a later Add of the same key replaces the value).
  void Add(uint16_t key, uint16_t value);
  // Builds the list from pairs in any order; of equal keys the last wins.
  void Assign(std::vector<TPair> pairs);
  // The value of key, or 0 when the key is absent.
  uint16_t Find(uint16_t key) const;
  bool Contains(uint16_t key) const;

  size_t Count() const { return FPairs.size(); }
  bool Empty() const { return FPairs.empty(); }
  const std::vector<TPair>& Pairs() const { return FPairs; }

 private:
  std::vector<TPair>::const_iterator LowerBound(uint16_t key) const;

  std::vector<TPair> FPairs;  // sorted by key, keys unique
};

}  // namespace quarvel::pdf::fonts
