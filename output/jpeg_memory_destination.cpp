#include "output/jpeg_memory_destination.h"

#include <new>

#include <jerror.h>

namespace quarvel::output {

namespace {

// Room for a small page at the start; the buffer doubles from there.
constexpr size_t kInitialSize = size_t(64) << 10;

}  // namespace

MemoryDestination::MemoryDestination() {
  manager_.base.next_output_byte = nullptr;
  manager_.base.free_in_buffer = 0;
  manager_.base.init_destination = &Init;
  manager_.base.empty_output_buffer = &Grow;
  manager_.base.term_destination = &Term;
  manager_.owner = this;
}

void MemoryDestination::Attach(j_compress_ptr cinfo) { cinfo->dest = &manager_.base; }

bool MemoryDestination::Enlarge() {
  try {
    buffer_.resize(buffer_.empty() ? kInitialSize : buffer_.size() * 2);
  } catch (const std::bad_alloc&) {
    return false;
  }
  manager_.base.next_output_byte = buffer_.data() + used_;
  manager_.base.free_in_buffer = buffer_.size() - used_;
  return true;
}

// The three hooks run inside the library. Exceptions must not cross its
// C frames, so a failure becomes the library's own error, raised after
// the try block has ended.
void MemoryDestination::Init(j_compress_ptr cinfo) {
  MemoryDestination* self = &Of(cinfo);
  self->used_ = 0;
  if (!self->Enlarge()) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
}

boolean MemoryDestination::Grow(j_compress_ptr cinfo) {
  MemoryDestination* self = &Of(cinfo);
  // Called when the whole buffer is full.
  self->used_ = self->buffer_.size();
  if (!self->Enlarge()) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
  return TRUE;
}

void MemoryDestination::Term(j_compress_ptr cinfo) {
  MemoryDestination* self = &Of(cinfo);
  self->used_ = self->buffer_.size() - self->manager_.base.free_in_buffer;
}

std::vector<uint8_t> MemoryDestination::Take() {
  buffer_.resize(used_);
  used_ = 0;
  return std::move(buffer_);
}

}  // namespace quarvel::output
