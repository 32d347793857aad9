// The table from the shared library, opened with the dynamic loader under
// the name the build found it by. It stays open for the life of the process.
#include "base/dynamic_library.h"
#include "platform/draw/cairo_functions.h"

namespace quarvel::draw::detail {

bool LoadCairo(const char* file, CairoFunctions& table, std::string& error) {
  dynamic::LibraryFile library;
  if (!library.Open(file, error)) return false;
  CairoFunctions loaded;
  QUARVEL_CAIRO_FUNCTIONS(QUARVEL_DYNAMIC_RESOLVE)
  library.Keep();
  table = loaded;
  return true;
}

const CairoFunctions& RequireCairo() {
  return dynamic::RequireTable<CairoFunctions, &LoadCairo>(QUARVEL_SONAME_CAIRO, "drawing library (cairo)");
}

std::string ProbeCairo(const char* file) { return dynamic::Probe<CairoFunctions, &LoadCairo>(file); }

}  // namespace quarvel::draw::detail
