// The one registry of limits that hostile input runs into. Every limit is a
// named constant with the reason it exists; hitting one gives the same
// recovery result as damaged data (null, a partial container, the data
// decoded so far), never a crash, a hang or an allocation beyond it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quarvel::limits {

// Arrays and dictionaries nested deeper than this are cut off: real files
// nest a handful of levels, and parsing, serialising and walking all keep a
// depth counter against this value instead of using unbounded recursion.
inline constexpr int kMaxNestingDepth = 256;

// PDF's own architectural limit on object numbers; a larger number in a
// file is damage, and bounding it bounds every table indexed by it.
inline constexpr int64_t kMaxObjectNumber = 8388607;

// Generations fit five digits so cross-reference lines stay 20 bytes.
inline constexpr int kMaxGeneration = 65535;

// Decoded stream data stops growing here; a compression bomb returns what
// it decoded up to this size.
inline constexpr size_t kMaxDecodedStreamSize = size_t(256) << 20;

// Cross-reference sections followed through Prev chains; a longer chain is
// damage (or a loop that the visited set did not catch).
inline constexpr int kMaxXrefSections = 10000;

// Predictor rows: Colors * BitsPerComponent * Columns above this many bytes
// per row make the predictor be skipped rather than allocate a huge row.
inline constexpr size_t kMaxPredictorRowBytes = size_t(1) << 24;

}  // namespace quarvel::limits
