#include "platform/draw/pixel_memory.h"

#include <cstdlib>
#include <utility>

namespace quarvel::draw::internal {

// The system's part: a mapped block, or nothing (the heap is used then).
uint8_t* MapPixels(size_t bytes, size_t* mapped);
void UnmapPixels(uint8_t* data, size_t mapped);

PixelMemory PixelMemory::Allocate(size_t bytes, PixelUse use) {
  if (bytes == 0) bytes = 1;
  if (use == PixelUse::Page) {
    size_t mapped = 0;
    if (uint8_t* data = MapPixels(bytes, &mapped)) return PixelMemory(data, mapped);
  }
  // calloc hands out fresh zero pages for a large block without clearing them.
  return PixelMemory(static_cast<uint8_t*>(std::calloc(bytes, 1)), 0);
}

PixelMemory::~PixelMemory() { Release(); }

PixelMemory::PixelMemory(PixelMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), mapped_(std::exchange(other.mapped_, 0)) {}

PixelMemory& PixelMemory::operator=(PixelMemory&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

void PixelMemory::Release() {
  if (data_ == nullptr) return;
  if (mapped_ != 0) UnmapPixels(data_, mapped_);
  else std::free(data_);
  data_ = nullptr;
  mapped_ = 0;
}

}  // namespace quarvel::draw::internal
