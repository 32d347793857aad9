// A controlled out-of-memory for tests: while an AllocFault is alive, the
// first allocation of at least the given size throws std::bad_alloc (once);
// every other allocation goes to malloc as usual.
//
// It works by replacing the global operator new of the test program: exactly
// one source file of a test program defines QUARVEL_DEFINE_ALLOC_FAULT
// before including this header.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace quarvel::test {

inline std::atomic<size_t> gAllocFailFrom{0};  // 0: no fault armed
inline std::atomic<bool> gAllocTripped{false};

class AllocFault {
 public:
  explicit AllocFault(size_t minBytes) {
    gAllocTripped = false;
    gAllocFailFrom = minBytes;
  }
  ~AllocFault() { gAllocFailFrom = 0; }
  AllocFault(const AllocFault&) = delete;
  AllocFault& operator=(const AllocFault&) = delete;
  // Whether an allocation was refused.
  bool Tripped() const { return gAllocTripped; }
};

inline void* FaultyAllocate(size_t size) {
  size_t from = gAllocFailFrom.load(std::memory_order_relaxed);
  if (from != 0 && size >= from && gAllocFailFrom.compare_exchange_strong(from, 0)) {
    gAllocTripped = true;
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace quarvel::test

#ifdef QUARVEL_DEFINE_ALLOC_FAULT
// Every form of new here allocates with malloc, so free is the matching
// release; GCC cannot see that once it inlines the replacements.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
// Every form of new and delete is replaced, so that each allocation is
// freed by the allocator that made it (the standard library's nothrow and
// aligned forms would otherwise pair with these).
void* operator new(size_t size) { return quarvel::test::FaultyAllocate(size); }
void* operator new[](size_t size) { return quarvel::test::FaultyAllocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return quarvel::test::FaultyAllocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(size_t size, std::align_val_t align) {
  const auto alignment = static_cast<size_t>(align);
  if (void* p = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size, std::align_val_t align) { return operator new(size, align); }
void* operator new(size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  try {
    return operator new(size, align);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](size_t size, std::align_val_t align, const std::nothrow_t& tag) noexcept {
  return operator new(size, align, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif
