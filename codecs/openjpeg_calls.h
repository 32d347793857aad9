// For the files that call the library: each function name stands for its
// entry in the process's table, so the calls read as plain library calls
// and load the library at the first one. Include after the library's own
// headers (this one includes them) and never in the table's loader.
#pragma once

#include "codecs/openjpeg_functions.h"

#define opj_create_decompress (::quarvel::codecs::detail::OpenJpeg().opj_create_decompress)
#define opj_decode (::quarvel::codecs::detail::OpenJpeg().opj_decode)
#define opj_destroy_codec (::quarvel::codecs::detail::OpenJpeg().opj_destroy_codec)
#define opj_destroy_cstr_info (::quarvel::codecs::detail::OpenJpeg().opj_destroy_cstr_info)
#define opj_end_decompress (::quarvel::codecs::detail::OpenJpeg().opj_end_decompress)
#define opj_get_cstr_info (::quarvel::codecs::detail::OpenJpeg().opj_get_cstr_info)
#define opj_image_destroy (::quarvel::codecs::detail::OpenJpeg().opj_image_destroy)
#define opj_read_header (::quarvel::codecs::detail::OpenJpeg().opj_read_header)
#define opj_set_decoded_resolution_factor (::quarvel::codecs::detail::OpenJpeg().opj_set_decoded_resolution_factor)
#define opj_set_default_decoder_parameters (::quarvel::codecs::detail::OpenJpeg().opj_set_default_decoder_parameters)
#define opj_set_error_handler (::quarvel::codecs::detail::OpenJpeg().opj_set_error_handler)
#define opj_set_info_handler (::quarvel::codecs::detail::OpenJpeg().opj_set_info_handler)
#define opj_set_warning_handler (::quarvel::codecs::detail::OpenJpeg().opj_set_warning_handler)
#define opj_setup_decoder (::quarvel::codecs::detail::OpenJpeg().opj_setup_decoder)
#define opj_stream_create (::quarvel::codecs::detail::OpenJpeg().opj_stream_create)
#define opj_stream_destroy (::quarvel::codecs::detail::OpenJpeg().opj_stream_destroy)
#define opj_stream_set_read_function (::quarvel::codecs::detail::OpenJpeg().opj_stream_set_read_function)
#define opj_stream_set_seek_function (::quarvel::codecs::detail::OpenJpeg().opj_stream_set_seek_function)
#define opj_stream_set_skip_function (::quarvel::codecs::detail::OpenJpeg().opj_stream_set_skip_function)
#define opj_stream_set_user_data (::quarvel::codecs::detail::OpenJpeg().opj_stream_set_user_data)
#define opj_stream_set_user_data_length (::quarvel::codecs::detail::OpenJpeg().opj_stream_set_user_data_length)
