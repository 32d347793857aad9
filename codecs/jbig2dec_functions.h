// The jbig2dec functions the JBIG2 decoder calls, as a table of pointers. On
// Linux the library is opened at the first JBIG2 image decoded, so a process
// that never needs it never maps it (nor the libraries it pulls in); on
// Windows it is linked in and the table holds the functions' addresses. The
// library's headers give the types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <jbig2.h>
// jbig2.h defines inline away when it is not a macro; the keyword is back
// for the code that follows.
#ifdef inline
#undef inline
#endif

#include <string>

#include "base/dynamic_library.h"

namespace quarvel::codecs::detail {

#define QUARVEL_JBIG2_FUNCTIONS(F) \
  F(jbig2_complete_page) F(jbig2_ctx_free) F(jbig2_ctx_new_imp) F(jbig2_data_in) \
  F(jbig2_global_ctx_free) F(jbig2_make_global_ctx) F(jbig2_page_out) F(jbig2_release_page)

QUARVEL_DYNAMIC_TABLE_DECLARATIONS(Jbig2, Jbig2Functions, QUARVEL_JBIG2_FUNCTIONS)

}  // namespace quarvel::codecs::detail
