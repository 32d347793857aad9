/*
 * Carves object storage out of large blocks with a rising offset and, on Clear, runs the
 * destructors by hand before the memory goes.
 */
#include "pdf/syntax/object_pool.h"

namespace quarvel::pdf {

void* TPDFObjectPool::Allocate(size_t size) {
  size = (size + kAlign - 1) & ~(kAlign - 1);
  if (FBlockUsed + size > kBlockSize) {
    FBlocks.push_back(std::make_unique_for_overwrite<std::byte[]>(kBlockSize));
    FBlockUsed = 0;
  }
  void* place = FBlocks.back().get() + FBlockUsed;
  FBlockUsed += size;
  return place;
}

void TPDFObjectPool::Clear() noexcept {
  for (TPDFObject* obj : FObjects) obj->~TPDFObject();
  std::vector<TPDFObject*>().swap(FObjects);
  std::vector<std::unique_ptr<std::byte[]>>().swap(FBlocks);
  // With no blocks left, this makes the next Allocate open one before it uses FBlocks.back().
  FBlockUsed = kBlockSize;
}

}  // namespace quarvel::pdf
