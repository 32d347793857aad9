/*
 * Splits a decoded object stream into its members. The constructor reads number and offset pairs
 * from the head until N are held or a pair fails; Member then slices the bytes by that index,
 * falling back to a lookup by number. The views it returns point into FData, so they must not
 * outlive the object.
 */
#include "pdf/document/object_stream.h"

#include <algorithm>

#include "pdf/syntax/char_class.h"
#include "base/limits.h"

namespace quarvel::pdf {
namespace {

// The next unsigned integer in head from pos; none at the first byte that
// is neither white space nor a digit.
std::optional<int64_t> NextInteger(TBytesView head, size_t& pos) {
  while (pos < head.size() && chars::IsWhite(head[pos])) ++pos;
  const size_t start = pos;
  int64_t value = 0;
  while (pos < head.size() && chars::IsDigit(head[pos])) {
    // Checked before multiplying, so the value stays below about 1.1e13 and cannot overflow.
    if (value > (int64_t(1) << 40)) return std::nullopt;
    value = value * 10 + (head[pos] - '0');
    ++pos;
  }
  if (pos == start) return std::nullopt;
  return value;
}

}  // namespace

TPDFObjectStream::TPDFObjectStream(TBytes decoded, int64_t first, int64_t n)
    : FData(std::move(decoded)), FFirst(first), FN(n) {
  if (FFirst <= 0 || FN <= 0) return;
  // Cutting the head at First keeps digits of the first member from being read as another pair.
  const TBytesView head = TBytesView(FData).substr(0, static_cast<size_t>(std::min<int64_t>(FFirst, FData.size())));
  size_t pos = 0;
  while (static_cast<int64_t>(FIndex.size()) < FN) {
    const auto objNum = NextInteger(head, pos);
    const auto offset = NextInteger(head, pos);
    if (!objNum || !offset || *objNum > limits::kMaxObjectNumber) break;
    FIndex.emplace_back(static_cast<int32_t>(*objNum), *offset);
  }
}

std::optional<TBytesView> TPDFObjectStream::Member(int32_t objNum, int32_t index, bool* moved) const {
  if (index < 0 || static_cast<size_t>(index) >= FIndex.size() || FIndex[index].first != objNum) {
    if (FByNumber.empty()) {
      FByNumber.reserve(FIndex.size());
      for (size_t i = 0; i < FIndex.size(); ++i) FByNumber.emplace(FIndex[i].first, i);
    }
    const auto found = FByNumber.find(objNum);
    if (found == FByNumber.end()) return std::nullopt;
    index = static_cast<int32_t>(found->second);
    if (moved != nullptr) *moved = true;
  }
  const auto size = static_cast<int64_t>(FData.size());
  const int64_t start = FFirst + FIndex[index].second;
  if (start >= size) return std::nullopt;
  int64_t end = size;
  if (static_cast<size_t>(index) + 1 < FIndex.size()) {
    const int64_t next = FFirst + FIndex[index + 1].second;
    // With First 20 and offsets 0 and 15, member 0 is the 15 bytes from 20; if the next offset is
    // not larger, the member runs to the end of the data.
    if (next > start && next < size) end = next;
  }
  return TBytesView(FData).substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

}  // namespace quarvel::pdf
