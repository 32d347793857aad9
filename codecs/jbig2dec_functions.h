// The jbig2dec functions the JBIG2 decoder calls, as a table of pointers. On
// Linux the library is opened at the first JBIG2 image decoded, so a process
// that never needs it never maps it (nor the libraries it pulls in); on
// Windows it is linked in and the table holds the functions' addresses. The
// library's headers give the types.
#pragma once

#include "base/dynamic_library.h"

#include <cstddef>
#include <cstdint>
#include <jbig2.h>
// jbig2.h defines inline away when it is not a macro; the keyword is back
// for the code that follows.
#ifdef inline
#undef inline
#endif

#include <string>

namespace quarvel::codecs::detail {

#define QUARVEL_JBIG2_FUNCTIONS(F) \
  F(jbig2_complete_page) F(jbig2_ctx_free) F(jbig2_ctx_new_imp) F(jbig2_data_in) \
  F(jbig2_global_ctx_free) F(jbig2_make_global_ctx) F(jbig2_page_out) F(jbig2_release_page)

struct Jbig2Functions {
  QUARVEL_JBIG2_FUNCTIONS(QUARVEL_DYNAMIC_POINTER)
};

// Fills table from the library file (a name the dynamic loader searches
// for, or a path); false with the loader's reason in error when the file
// cannot be opened or lacks one of the functions. Windows ignores file.
bool LoadJbig2(const char* file, Jbig2Functions& table, std::string& error);

// The process's table, loaded at the first call (thread-safe); throws
// std::runtime_error with the reason when the library cannot be loaded.
const Jbig2Functions& RequireJbig2();

// The same for the calls, which are many: once loaded, only the check of
// a flag before each call (the cost the linker's own stubs had).
inline const Jbig2Functions& Jbig2() {
  static const Jbig2Functions& table = RequireJbig2();
  return table;
}

// Empty when file would fill the table, else the reason it would not.
std::string ProbeJbig2(const char* file);

}  // namespace quarvel::codecs::detail
