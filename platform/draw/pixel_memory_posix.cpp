#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace quarvel::draw::internal {

namespace {
constexpr size_t kHugePage = size_t(2) << 20;
}

// Blocks of a huge page or more are mapped anonymously (zero pages of the
// system), starting on a huge-page boundary and marked for huge pages; the
// mark is advice, which a system without them ignores. The mapping ends
// with the block (rounded to small pages): its last part, short of a whole
// huge page, takes small pages, so a page bitmap holds no more than its
// own size.
uint8_t* MapPixels(size_t bytes, size_t* mapped) {
  if (bytes < kHugePage || bytes > SIZE_MAX - 2 * kHugePage) return nullptr;
  const size_t small = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  if (small == 0 || small > kHugePage) return nullptr;
  const size_t size = (bytes + small - 1) / small * small;
  void* raw = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  auto* start = static_cast<uint8_t*>(raw);
  const uintptr_t at = reinterpret_cast<uintptr_t>(start);
  const size_t head = (kHugePage - at % kHugePage) % kHugePage;
  if (head != 0) munmap(start, head);
  const size_t tail = kHugePage - head;
  if (tail != 0) munmap(start + head + size, tail);
#ifdef MADV_HUGEPAGE
  madvise(start + head, size, MADV_HUGEPAGE);
#endif
  *mapped = size;
  return start + head;
}

void UnmapPixels(uint8_t* data, size_t mapped) { munmap(data, mapped); }

}  // namespace quarvel::draw::internal
