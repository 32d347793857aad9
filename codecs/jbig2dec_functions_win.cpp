// The table from the statically linked library: the functions' own
// addresses.
#include "base/dynamic_library.h"
#include "codecs/jbig2dec_functions.h"

namespace quarvel::codecs::detail {

bool LoadJbig2(const char*, Jbig2Functions& table, std::string&) {
  QUARVEL_JBIG2_FUNCTIONS(QUARVEL_DYNAMIC_ADDRESS)
  return true;
}

const Jbig2Functions& RequireJbig2() {
  return dynamic::RequireTable<Jbig2Functions, &LoadJbig2>(nullptr, "JBIG2 library (jbig2dec)");
}

std::string ProbeJbig2(const char* file) { return dynamic::Probe<Jbig2Functions, &LoadJbig2>(file); }

}  // namespace quarvel::codecs::detail
