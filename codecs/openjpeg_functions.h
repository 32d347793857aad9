// The OpenJPEG functions the JPEG 2000 decoder calls, as a table of
// pointers. On Linux the library is opened at the first JPEG 2000 image
// decoded, so a process that never needs it never maps it (nor the libraries
// it pulls in); on Windows it is linked in and the table holds the
// functions' addresses. The library's headers give the types.
#pragma once

#include "base/dynamic_library.h"

#include <openjpeg.h>

#include <string>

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

struct OpenJpegFunctions {
  QUARVEL_OPENJPEG_FUNCTIONS(QUARVEL_DYNAMIC_POINTER)
};

// Fills table from the library file (a name the dynamic loader searches
// for, or a path); false with the loader's reason in error when the file
// cannot be opened or lacks one of the functions. Windows ignores file.
bool LoadOpenJpeg(const char* file, OpenJpegFunctions& table, std::string& error);

// The process's table, loaded at the first call (thread-safe); throws
// std::runtime_error with the reason when the library cannot be loaded.
const OpenJpegFunctions& RequireOpenJpeg();

// The same for the calls, which are many: once loaded, only the check of
// a flag before each call (the cost the linker's own stubs had).
inline const OpenJpegFunctions& OpenJpeg() {
  static const OpenJpegFunctions& table = RequireOpenJpeg();
  return table;
}

// Empty when file would fill the table, else the reason it would not.
std::string ProbeOpenJpeg(const char* file);

}  // namespace quarvel::codecs::detail
