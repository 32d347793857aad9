// The libjpeg functions the JPEG decoder calls, as a table of pointers. On
// Linux the library is opened at the first JPEG image decoded, so a process
// that never needs it never maps it (nor the libraries it pulls in); on
// Windows it is linked in and the table holds the functions' addresses. The
// library's headers give the types.
#pragma once

#include <cstdio>
#include <jpeglib.h>

#include <string>

#include "base/dynamic_library.h"

namespace quarvel::codecs::detail {

#define QUARVEL_JPEG_FUNCTIONS(F) \
  F(jpeg_calc_output_dimensions) F(jpeg_destroy) F(jpeg_destroy_decompress) F(jpeg_mem_src) \
  F(jpeg_read_header) F(jpeg_read_scanlines) F(jpeg_start_decompress) F(jpeg_std_error) \
  F(jpeg_CreateDecompress)

QUARVEL_DYNAMIC_TABLE_DECLARATIONS(Jpeg, JpegFunctions, QUARVEL_JPEG_FUNCTIONS)

}  // namespace quarvel::codecs::detail
