// The libjpeg functions the JPEG decoder calls, as a table of pointers. On
// Linux the library is opened at the first JPEG image decoded, so a process
// that never needs it never maps it (nor the libraries it pulls in); on
// Windows it is linked in and the table holds the functions' addresses. The
// library's headers give the types.
#pragma once

#include "base/dynamic_library.h"

#include <cstdio>
#include <jpeglib.h>

#include <string>

namespace quarvel::codecs::detail {

#define QUARVEL_JPEG_FUNCTIONS(F) \
  F(jpeg_calc_output_dimensions) F(jpeg_destroy) F(jpeg_destroy_decompress) F(jpeg_mem_src) \
  F(jpeg_read_header) F(jpeg_read_scanlines) F(jpeg_start_decompress) F(jpeg_std_error) \
  F(jpeg_CreateDecompress)

struct JpegFunctions {
  QUARVEL_JPEG_FUNCTIONS(QUARVEL_DYNAMIC_POINTER)
};

// Fills table from the library file (a name the dynamic loader searches
// for, or a path); false with the loader's reason in error when the file
// cannot be opened or lacks one of the functions. Windows ignores file.
bool LoadJpeg(const char* file, JpegFunctions& table, std::string& error);

// The process's table, loaded at the first call (thread-safe); throws
// std::runtime_error with the reason when the library cannot be loaded.
const JpegFunctions& RequireJpeg();

// The same for the calls, which are many: once loaded, only the check of
// a flag before each call (the cost the linker's own stubs had).
inline const JpegFunctions& Jpeg() {
  static const JpegFunctions& table = RequireJpeg();
  return table;
}

// Empty when file would fill the table, else the reason it would not.
std::string ProbeJpeg(const char* file);

}  // namespace quarvel::codecs::detail
