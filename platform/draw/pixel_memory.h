// Zeroed memory for pixels. A page bitmap is large and lives for a whole
// page or range, and touching its memory the first time costs one fault
// per small page of the system: on a simple page that is most of the time.
// A block for such a bitmap is therefore mapped on its own where the
// system allows it, aligned to and marked for huge pages, so that a few
// faults bring it in. Short-lived working blocks (layers, masks, images)
// come from the heap, which recycles them without new faults.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quarvel::draw::internal {

enum class PixelUse {
  Working,  // layers, masks, images: made and freed many times a page
  Page,     // the page bitmap, kept and reused
};

class PixelMemory {
 public:
  PixelMemory() = default;
  // At least one byte, all zero; empty when the memory cannot be had.
  static PixelMemory Allocate(size_t bytes, PixelUse use);
  ~PixelMemory();
  PixelMemory(PixelMemory&& other) noexcept;
  PixelMemory& operator=(PixelMemory&& other) noexcept;
  PixelMemory(const PixelMemory&) = delete;
  PixelMemory& operator=(const PixelMemory&) = delete;

  uint8_t* data() const { return data_; }
  explicit operator bool() const { return data_ != nullptr; }
  // The bytes mapped on their own; 0 for a block from the heap.
  size_t mapped() const { return mapped_; }

 private:
  PixelMemory(uint8_t* data, size_t mapped) : data_(data), mapped_(mapped) {}
  void Release();

  uint8_t* data_ = nullptr;
  size_t mapped_ = 0;
};

}  // namespace quarvel::draw::internal
