// For the files that call the library: each function name stands for its
// entry in the process's table, so the calls read as plain library calls
// and load the library at the first one. Include after the library's own
// headers (this one includes them) and never in the table's loader.
#pragma once

#include "codecs/jbig2dec_functions.h"

#define jbig2_complete_page (::quarvel::codecs::detail::Jbig2().jbig2_complete_page)
#define jbig2_ctx_free (::quarvel::codecs::detail::Jbig2().jbig2_ctx_free)
#define jbig2_ctx_new_imp (::quarvel::codecs::detail::Jbig2().jbig2_ctx_new_imp)
#define jbig2_data_in (::quarvel::codecs::detail::Jbig2().jbig2_data_in)
#define jbig2_global_ctx_free (::quarvel::codecs::detail::Jbig2().jbig2_global_ctx_free)
#define jbig2_make_global_ctx (::quarvel::codecs::detail::Jbig2().jbig2_make_global_ctx)
#define jbig2_page_out (::quarvel::codecs::detail::Jbig2().jbig2_page_out)
#define jbig2_release_page (::quarvel::codecs::detail::Jbig2().jbig2_release_page)
