// The table from the statically linked library: the functions' own
// addresses.
#include "base/dynamic_library.h"
#include "pdf/fonts/freetype_functions.h"

namespace quarvel::pdf::fonts::detail {

bool LoadFreeType(const char*, FreeTypeFunctions& table, std::string&) {
  QUARVEL_FREETYPE_FUNCTIONS(QUARVEL_DYNAMIC_ADDRESS)
  return true;
}

const FreeTypeFunctions& RequireFreeType() {
  return dynamic::RequireTable<FreeTypeFunctions, &LoadFreeType>(nullptr, "font library (FreeType)");
}

std::string ProbeFreeType(const char* file) { return dynamic::Probe<FreeTypeFunctions, &LoadFreeType>(file); }

}  // namespace quarvel::pdf::fonts::detail
