// For the files that call the library: each function name stands for its
// entry in the process's table, so the calls read as plain library calls
// and load the library at the first one. Include after the library's own
// headers (this one includes them) and never in the table's loader.
#pragma once

#include "codecs/jpeg_functions.h"

#define jpeg_calc_output_dimensions (::quarvel::codecs::detail::Jpeg().jpeg_calc_output_dimensions)
#define jpeg_destroy (::quarvel::codecs::detail::Jpeg().jpeg_destroy)
#define jpeg_destroy_decompress (::quarvel::codecs::detail::Jpeg().jpeg_destroy_decompress)
#define jpeg_mem_src (::quarvel::codecs::detail::Jpeg().jpeg_mem_src)
#define jpeg_read_header (::quarvel::codecs::detail::Jpeg().jpeg_read_header)
#define jpeg_read_scanlines (::quarvel::codecs::detail::Jpeg().jpeg_read_scanlines)
#define jpeg_start_decompress (::quarvel::codecs::detail::Jpeg().jpeg_start_decompress)
#define jpeg_std_error (::quarvel::codecs::detail::Jpeg().jpeg_std_error)
#define jpeg_CreateDecompress (::quarvel::codecs::detail::Jpeg().jpeg_CreateDecompress)
