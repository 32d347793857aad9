#include "pdf/syntax/byte_source.h"

#include <algorithm>
#include <istream>

#include "base/limits.h"
#include "pdf/syntax/source.h"

namespace quarvel::pdf {
namespace {

// Block size of the searches over a stream.
constexpr int64_t kSearchBlock = 64 * 1024;

// Over a loaded file's source the searches read through its block cache:
// a block and a short needle's overlap fit into two cached blocks.
constexpr int64_t kSourceSearchBlock = limits::kSourceBlockBytes - 64;

}  // namespace

TByteSource::TByteSource(std::istream& stream) : FStream(&stream) {
  // A stream left in a failed state would refuse the seek. If the end still cannot be told, the
  // source counts as empty.
  stream.clear();
  stream.seekg(0, std::ios::end);
  const auto end = stream.tellg();
  FSize = end < 0 ? 0 : static_cast<int64_t>(end);
}

TByteSource::TByteSource(TPDFSource& source) : FSource(&source), FSize(source.Size()) {}

bool TByteSource::InMemory() const {
  return FSource != nullptr ? FSource->InMemory() : FStream == nullptr;
}

int64_t TByteSource::SearchBlock() const {
  if (InMemory()) return std::max<int64_t>(FSize, 1);
  return FSource != nullptr ? kSourceSearchBlock : kSearchBlock;
}

TBytesView TByteSource::Read(int64_t pos, int64_t count) {
  pos = std::max<int64_t>(pos, 0);
  if (count < 1 || pos >= FSize) return {};
  count = std::min(count, FSize - pos);
  if (FSource != nullptr) return FSource->View(pos, count);
  if (FStream == nullptr) return FMemory.substr(static_cast<size_t>(pos), static_cast<size_t>(count));
  FScratch.resize(static_cast<size_t>(count));
  FStream->clear();
  FStream->seekg(pos);
  FStream->read(FScratch.data(), count);
  FScratch.resize(static_cast<size_t>(std::max<std::streamsize>(FStream->gcount(), 0)));
  return FScratch;
}

int64_t TByteSource::FindForward(TBytesView needle, int64_t from, int64_t to) {
  from = std::max<int64_t>(from, 0);
  to = std::min(to, FSize);
  const auto n = static_cast<int64_t>(needle.size());
  const int64_t block = SearchBlock();
  for (int64_t start = from; start < to; start += block) {
    // Each block also holds the bytes an occurrence starting in it needs.
    const TBytesView chunk = Read(start, std::min(block, to - start) + n - 1);
    const size_t hit = chunk.find(needle);
    if (hit != TBytesView::npos && start + static_cast<int64_t>(hit) < to) {
      FSearched += start + static_cast<int64_t>(hit) + n - from;
      return start + static_cast<int64_t>(hit);
    }
  }
  FSearched += std::max<int64_t>(to - from, 0);
  return -1;
}

int64_t TByteSource::FindBackward(TBytesView needle, int64_t from, int64_t to) {
  from = std::max<int64_t>(from, 0);
  to = std::min(to, FSize);
  const auto n = static_cast<int64_t>(needle.size());
  const int64_t block = SearchBlock();
  for (int64_t end = to; end - from >= n;) {
    const int64_t start = std::max(from, end - block);
    const TBytesView chunk = Read(start, end - start);
    const size_t hit = chunk.rfind(needle);
    if (hit != TBytesView::npos) {
      FSearched += to - (start + static_cast<int64_t>(hit));
      return start + static_cast<int64_t>(hit);
    }
    if (start == from) break;
    end = start + n - 1;  // occurrences that straddle the block border
  }
  FSearched += std::max<int64_t>(to - from, 0);
  return -1;
}

}  // namespace quarvel::pdf
