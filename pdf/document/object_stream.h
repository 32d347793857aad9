// TPDFObjectStream: the decoded contents of one object stream (an ObjStm):
// the index of (object number, offset) pairs at its head and the members'
// bytes after First.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/bytes.h"

namespace quarvel::pdf {

class TPDFObjectStream {
 public:
  // decoded: the stream's data after its filters; first and n as its
  // dictionary gives them (anything not positive makes every member
  // missing). Only as many pairs as the head really holds are kept, so a
  // huge N allocates nothing.
  TPDFObjectStream(TBytes decoded, int64_t first, int64_t n);

  // The bytes of member index, when the index names objNum there. When it
  // does not (a writer that numbered the members differently from its
  // cross-reference entries), the member is found by its number, and
  // *moved, when given, is set.
  std::optional<TBytesView> Member(int32_t objNum, int32_t index, bool* moved = nullptr) const;

  int64_t First() const { return FFirst; }
  int64_t N() const { return FN; }
  const std::vector<std::pair<int32_t, int64_t>>& Index() const { return FIndex; }

 private:
  TBytes FData;
  int64_t FFirst;
  int64_t FN;
  std::vector<std::pair<int32_t, int64_t>> FIndex;
  // Object number -> position in FIndex (the first occurrence), made on
  // the first lookup by number.
  mutable std::unordered_map<int32_t, size_t> FByNumber;
};

}  // namespace quarvel::pdf
