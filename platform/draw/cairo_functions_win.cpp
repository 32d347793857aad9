// The table from the statically linked library: the functions' own
// addresses.
#include "base/dynamic_library.h"
#include "platform/draw/cairo_functions.h"

namespace quarvel::draw::detail {

bool LoadCairo(const char*, CairoFunctions& table, std::string&) {
  QUARVEL_CAIRO_FUNCTIONS(QUARVEL_DYNAMIC_ADDRESS)
  return true;
}

const CairoFunctions& RequireCairo() {
  return dynamic::RequireTable<CairoFunctions, &LoadCairo>(nullptr, "drawing library (cairo)");
}

std::string ProbeCairo(const char* file) { return dynamic::Probe<CairoFunctions, &LoadCairo>(file); }

}  // namespace quarvel::draw::detail
