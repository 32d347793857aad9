// Storage for the objects of one factory: objects are placed one after the
// other in large blocks and destroyed together, which makes creating the
// millions of small objects of a big document cheap.
#pragma once

#include <algorithm>

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "pdf/syntax/object.h"

namespace quarvel::pdf {

class TPDFObjectPool {
 public:
  TPDFObjectPool() = default;
  TPDFObjectPool(const TPDFObjectPool&) = delete;
  TPDFObjectPool& operator=(const TPDFObjectPool&) = delete;
  ~TPDFObjectPool() { Clear(); }

  template <class T, class... Args>
  T* Make(Args&&... args) {
    static_assert(alignof(T) <= kAlign && sizeof(T) <= kBlockSize);
    // Room in the list first, so that a constructed object is always listed
    // (and destroyed) even when memory runs out.
    if (FObjects.size() == FObjects.capacity()) FObjects.reserve(FObjects.size() * 2 + 1024);
    void* place = Allocate(sizeof(T));
    T* obj = new (place) T(std::forward<Args>(args)...);
    FObjects.push_back(obj);
    return obj;
  }

  size_t Count() const { return FObjects.size(); }
  TPDFObject* At(size_t index) const { return FObjects[index]; }
  const std::vector<TPDFObject*>& Objects() const { return FObjects; }
  void Reserve(size_t spare) { FObjects.reserve(FObjects.size() + spare); }

  // Destroys every object and releases the blocks.
  void Clear() noexcept;

 private:
  // Objects hold pointers, integers, doubles and strings: 8-byte alignment.
  // Objects hold pointers, 64-bit integers and doubles; on 32-bit systems
  // the latter two align more strictly than pointers.
  static constexpr size_t kAlign = std::max({alignof(void*), alignof(int64_t), alignof(double)});
  static constexpr size_t kBlockSize = 64 * 1024;

  void* Allocate(size_t size);

  std::vector<std::unique_ptr<std::byte[]>> FBlocks;
  size_t FBlockUsed = kBlockSize;
  std::vector<TPDFObject*> FObjects;
};

}  // namespace quarvel::pdf
