// The OpenJPEG functions the JPEG 2000 decoder calls, as a table of
// pointers. On Linux the library is opened at the first JPEG 2000 image
// decoded, so a process that never needs it never maps it (nor the libraries
// it pulls in); on Windows it is linked in and the table holds the
// functions' addresses. The library's headers give the types.
#pragma once

#include <openjpeg.h>

#include <string>

#include "base/dynamic_library.h"

namespace quarvel::codecs::detail {

#define QUARVEL_OPENJPEG_FUNCTIONS(F) \
  F(opj_create_decompress) F(opj_decode) F(opj_destroy_codec) F(opj_destroy_cstr_info) \
  F(opj_end_decompress) F(opj_get_cstr_info) F(opj_image_destroy) F(opj_read_header) \
  F(opj_set_decoded_resolution_factor) F(opj_set_default_decoder_parameters) \
  F(opj_set_error_handler) F(opj_set_info_handler) F(opj_set_warning_handler) \
  F(opj_setup_decoder) F(opj_stream_create) F(opj_stream_destroy) \
  F(opj_stream_set_read_function) F(opj_stream_set_seek_function) \
  F(opj_stream_set_skip_function) F(opj_stream_set_user_data) \
  F(opj_stream_set_user_data_length)

QUARVEL_DYNAMIC_TABLE_DECLARATIONS(OpenJpeg, OpenJpegFunctions, QUARVEL_OPENJPEG_FUNCTIONS)

}  // namespace quarvel::codecs::detail
