// For the files that call the library: each function name stands for its
// entry in the process's table, so the calls read as plain library calls
// and load the library at the first one. Include after the library's own
// headers (this one includes them) and never in the table's loader.
#pragma once

#include "output/jpeg_functions.h"

#define jpeg_destroy_compress (::quarvel::output::detail::Jpeg().jpeg_destroy_compress)
#define jpeg_finish_compress (::quarvel::output::detail::Jpeg().jpeg_finish_compress)
#define jpeg_set_defaults (::quarvel::output::detail::Jpeg().jpeg_set_defaults)
#define jpeg_set_quality (::quarvel::output::detail::Jpeg().jpeg_set_quality)
#define jpeg_start_compress (::quarvel::output::detail::Jpeg().jpeg_start_compress)
#define jpeg_std_error (::quarvel::output::detail::Jpeg().jpeg_std_error)
#define jpeg_write_scanlines (::quarvel::output::detail::Jpeg().jpeg_write_scanlines)
#define jpeg_CreateCompress (::quarvel::output::detail::Jpeg().jpeg_CreateCompress)
