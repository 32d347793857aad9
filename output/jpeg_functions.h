// The libjpeg functions the JPEG writer calls, as a table of pointers. On
// Linux the library is opened at the first JPEG file written, so a process
// that never needs it never maps it (nor the libraries it pulls in); on
// Windows it is linked in and the table holds the functions' addresses. The
// library's headers give the types.
#pragma once

#include <cstdio>
#include <jpeglib.h>

#include <string>

#include "base/dynamic_library.h"

namespace quarvel::output::detail {

#define QUARVEL_JPEG_WRITER_FUNCTIONS(F) \
  F(jpeg_destroy_compress) F(jpeg_finish_compress) F(jpeg_set_defaults) F(jpeg_set_quality) \
  F(jpeg_start_compress) F(jpeg_std_error) F(jpeg_write_scanlines) F(jpeg_CreateCompress)

QUARVEL_DYNAMIC_TABLE_DECLARATIONS(Jpeg, JpegFunctions, QUARVEL_JPEG_WRITER_FUNCTIONS)

}  // namespace quarvel::output::detail
