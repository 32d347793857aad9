// The encoder's output collected in memory, so that a file is only
// created once the whole image was encoded.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace quarvel::output {

class MemoryDestination {
 public:
  MemoryDestination();
  MemoryDestination(const MemoryDestination&) = delete;
  MemoryDestination& operator=(const MemoryDestination&) = delete;
  // Makes cinfo write here; this object must outlive cinfo's use.
  void Attach(j_compress_ptr cinfo);
  // The bytes written so far (everything once compression finished).
  std::vector<uint8_t> Take();

 private:
  static void Init(j_compress_ptr cinfo);
  static boolean Grow(j_compress_ptr cinfo);
  static void Term(j_compress_ptr cinfo);
  // False when memory ran out.
  bool Enlarge();

  // The library sees base; the hooks find this object through owner.
  struct Manager {
    jpeg_destination_mgr base;
    MemoryDestination* owner;
  };
  static MemoryDestination& Of(j_compress_ptr cinfo) {
    return *reinterpret_cast<Manager*>(cinfo->dest)->owner;
  }

  Manager manager_;
  std::vector<uint8_t> buffer_;
  size_t used_ = 0;
};

}  // namespace quarvel::output
