/*
 * Keeps a vector of key and value pairs sorted by key with no key twice, so that lookups can use
 * binary search. Add, Find and Contains share LowerBound, and Assign rebuilds the whole vector at
 * once, which is cheaper than many single inserts.
 */
#include "pdf/fonts/word_pair_list.h"

#include <algorithm>

namespace quarvel::pdf::fonts {

std::vector<TKexWordPairList::TPair>::const_iterator TKexWordPairList::LowerBound(uint16_t key) const {
  return std::lower_bound(FPairs.begin(), FPairs.end(), key,
                          [](const TPair& p, uint16_t k) { return p.first < k; });
}

void TKexWordPairList::Add(uint16_t key, uint16_t value) {
  const auto at = LowerBound(key);
  if (at != FPairs.end() && at->first == key) {
    // The iterator is const, so the pair is reached again by its index.
    FPairs[static_cast<size_t>(at - FPairs.begin())].second = value;
    return;
  }
  FPairs.insert(at, {key, value});
}

void TKexWordPairList::Assign(std::vector<TPair> pairs) {
  // A stable sort keeps equal keys in input order, so the last one can win.
  std::stable_sort(pairs.begin(), pairs.end(), [](const TPair& a, const TPair& b) { return a.first < b.first; });
  FPairs.clear();
  FPairs.reserve(pairs.size());
  for (const TPair& p : pairs) {
    // Equal keys are neighbours after the sort: (5,1) (3,7) (5,2) ends as (3,7) (5,2).
    if (!FPairs.empty() && FPairs.back().first == p.first) FPairs.back().second = p.second;
    else FPairs.push_back(p);
  }
}

// A stored 0 looks like a missing key; Contains tells them apart.
uint16_t TKexWordPairList::Find(uint16_t key) const {
  const auto at = LowerBound(key);
  return at != FPairs.end() && at->first == key ? at->second : 0;
}

bool TKexWordPairList::Contains(uint16_t key) const {
  const auto at = LowerBound(key);
  return at != FPairs.end() && at->first == key;
}

}  // namespace quarvel::pdf::fonts
