// The table from the shared library, opened with the dynamic loader under
// the name the build found it by. It stays open for the life of the process.
#include "base/dynamic_library.h"
#include "pdf/fonts/freetype_functions.h"

namespace quarvel::pdf::fonts::detail {

bool LoadFreeType(const char* file, FreeTypeFunctions& table, std::string& error) {
  dynamic::LibraryFile library;
  if (!library.Open(file, error)) return false;
  FreeTypeFunctions loaded;
  QUARVEL_FREETYPE_FUNCTIONS(QUARVEL_DYNAMIC_RESOLVE)
  library.Keep();
  table = loaded;
  return true;
}

const FreeTypeFunctions& RequireFreeType() {
  return dynamic::RequireTable<FreeTypeFunctions, &LoadFreeType>(QUARVEL_SONAME_FREETYPE, "font library (FreeType)");
}

std::string ProbeFreeType(const char* file) { return dynamic::Probe<FreeTypeFunctions, &LoadFreeType>(file); }

}  // namespace quarvel::pdf::fonts::detail
