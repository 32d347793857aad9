/*
 * Serves byte ranges of a PDF from a memory buffer or from an open file. View and Copy clamp a
 * request to the bytes after the base, then add FBase to get an absolute position. For a file,
 * ranges of up to one block go through the block cache, and longer ones are read directly. File
 * views point into a cached block or into FScratch, which is why a later call can invalidate them.
 */
#include "pdf/syntax/source.h"

#include <algorithm>

#include "base/limits.h"

namespace quarvel::pdf {
namespace {

constexpr int64_t kBlock = limits::kSourceBlockBytes;
// At least one block is allowed even if the cache limit is below the block size, because Block
// takes FBlocks.back() after this check.
constexpr size_t kMaxBlocks = static_cast<size_t>(std::max<int64_t>(limits::kMaxSourceCacheBytes / kBlock, 1));

}  // namespace

// FSize is taken from FMemory, which is declared first and so already holds the moved bytes.
TPDFSource::TPDFSource(TBytes bytes) : FMemory(std::move(bytes)), FSize(static_cast<int64_t>(FMemory.size())) {}

std::unique_ptr<TPDFSource> TPDFSource::OpenFile(const std::filesystem::path& fileName) {
  std::unique_ptr<TPDFSource> source(new TPDFSource());
  source->FFile.open(fileName, std::ios::binary);
  if (!source->FFile.is_open()) return nullptr;
  source->FFile.seekg(0, std::ios::end);
  const std::streamoff end = source->FFile.tellg();
  if (!source->FFile || end < 0) return nullptr;
  source->FSize = static_cast<int64_t>(end);
  return source;
}

// Clamping to FSize keeps Size() from going negative.
void TPDFSource::SetBase(int64_t base) { FBase = std::clamp<int64_t>(base, 0, FSize); }

void TPDFSource::ReadFile(int64_t pos, int64_t count, TBytes& out) {
  out.resize(static_cast<size_t>(count));
  // An earlier read that hit the end of the file leaves the fail bit set, and without clear() the
  // seek would fail too.
  FFile.clear();
  FFile.seekg(pos);
  if (FFile) FFile.read(out.data(), count);
  const auto got = static_cast<int64_t>(std::max<std::streamsize>(FFile.gcount(), 0));
  // The flag is never reset, so one short read marks the source for good.
  if (got < count) FCameShort = true;
  out.resize(static_cast<size_t>(got));
  FBytesRead += got;
}

const TBytes& TPDFSource::Block(int64_t index) {
  ++FUse;
  for (TBlock& block : FBlocks) {
    if (block.Index == index) {
      block.LastUse = FUse;
      return block.Data;
    }
  }
  if (FBlocks.size() < kMaxBlocks) {
    FBlocks.emplace_back();
  } else {
    // Sorting by falling LastUse moves blocks about, so a reference returned by an earlier call
    // may now name other data.
    std::sort(FBlocks.begin(), FBlocks.end(), [](const TBlock& a, const TBlock& b) { return a.LastUse > b.LastUse; });
  }
  // The least recently used block (or the new one) is the last.
  TBlock& block = FBlocks.back();
  block.Index = index;
  block.LastUse = FUse;
  const int64_t start = index * kBlock;
  // The last block is cut at the file size: with blocks of 100 bytes and a file of 250, block 2
  // reads 50.
  ReadFile(start, std::min(kBlock, FSize - start), block.Data);
  return block.Data;
}

TBytesView TPDFSource::View(int64_t pos, int64_t count) {
  pos = std::max<int64_t>(pos, 0);
  if (count < 1 || pos >= Size()) return {};
  count = std::min(count, Size() - pos);
  const int64_t at = FBase + pos;
  if (InMemory()) return TBytesView(FMemory).substr(static_cast<size_t>(at), static_cast<size_t>(count));
  // The views of large reads are gone with this one: their room is not
  // kept beside the blocks.
  if (count <= kBlock && FScratch.capacity() > static_cast<size_t>(2 * kBlock)) TBytes().swap(FScratch);
  const int64_t first = at / kBlock;
  // Taking the last byte, not the end, keeps a range that stops exactly on a border within one
  // block.
  const int64_t last = (at + count - 1) / kBlock;
  if (first == last) {
    const TBytes& block = Block(first);
    const auto offset = static_cast<size_t>(at - first * kBlock);
    return offset < block.size() ? TBytesView(block).substr(offset, static_cast<size_t>(count)) : TBytesView();
  }
  if (count <= kBlock) {
    // Two neighbouring blocks: the reads of a small object that straddles
    // a border.
    const auto offset = static_cast<size_t>(at - first * kBlock);
    // With blocks of 100 bytes, 20 bytes at 90 take 10 from block 0 and 10 from block 1. The head
    // is copied out before the second Block call, which may evict or move it.
    const TBytes& head = Block(first);
    FScratch.assign(offset < head.size() ? TBytesView(head).substr(offset) : TBytesView());
    if (head.size() == static_cast<size_t>(kBlock)) {  // a short block is where the file ends
      const TBytes& tail = Block(last);
      FScratch.append(tail, 0, std::min(tail.size(), static_cast<size_t>(count) - FScratch.size()));
    }
    return FScratch;
  }
  ReadFile(at, count, FScratch);
  return FScratch;
}

TBytes TPDFSource::Copy(int64_t pos, int64_t count) {
  pos = std::max<int64_t>(pos, 0);
  if (count < 1 || pos >= Size()) return {};
  count = std::min(count, Size() - pos);
  // View adds the base itself, while ReadFile below needs it added. A large copy is read straight
  // into its own buffer, without passing through FScratch.
  if (InMemory() || count <= kBlock) return TBytes(View(pos, count));
  TBytes out;
  ReadFile(FBase + pos, count, out);
  return out;
}

bool TPDFSource::TakeIntoMemory() {
  if (InMemory()) return true;
  TBytes all;
  // Reading from 0 rather than from the base keeps FBase and all positions valid afterwards.
  ReadFile(0, FSize, all);
  if (static_cast<int64_t>(all.size()) < FSize) return false;
  // The bytes are in place before close(), which is what switches InMemory to true.
  FMemory = std::move(all);
  FFile.close();
  FBlocks.clear();
  FScratch.clear();
  return true;
}

}  // namespace quarvel::pdf
