#include <cstddef>
#include <cstdint>

namespace quarvel::draw::internal {

// Windows gives large pages only to processes with a privilege: every
// block comes from the heap.
uint8_t* MapPixels(size_t, size_t*) { return nullptr; }
void UnmapPixels(uint8_t*, size_t) {}

}  // namespace quarvel::draw::internal
