// The table from the shared library, opened with the dynamic loader under
// the name the build found it by. It stays open for the life of the process.
#include "base/dynamic_library.h"
#include "codecs/jbig2dec_functions.h"

namespace quarvel::codecs::detail {

bool LoadJbig2(const char* file, Jbig2Functions& table, std::string& error) {
  dynamic::LibraryFile library;
  if (!library.Open(file, error)) return false;
  Jbig2Functions loaded;
  QUARVEL_JBIG2_FUNCTIONS(QUARVEL_DYNAMIC_RESOLVE)
  library.Keep();
  table = loaded;
  return true;
}

const Jbig2Functions& RequireJbig2() {
  return dynamic::RequireTable<Jbig2Functions, &LoadJbig2>(QUARVEL_SONAME_JBIG2DEC, "JBIG2 library (jbig2dec)");
}

std::string ProbeJbig2(const char* file) { return dynamic::Probe<Jbig2Functions, &LoadJbig2>(file); }

}  // namespace quarvel::codecs::detail
