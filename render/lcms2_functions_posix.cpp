// The table from the shared library, opened with the dynamic loader under
// the name the build found it by. It stays open for the life of the process.
#include "base/dynamic_library.h"
#include "render/lcms2_functions.h"

namespace quarvel::render::detail {

bool LoadLcms(const char* file, LcmsFunctions& table, std::string& error) {
  dynamic::LibraryFile library;
  if (!library.Open(file, error)) return false;
  LcmsFunctions loaded;
  QUARVEL_LCMS_FUNCTIONS(QUARVEL_DYNAMIC_RESOLVE)
  library.Keep();
  table = loaded;
  return true;
}

const LcmsFunctions& RequireLcms() {
  return dynamic::RequireTable<LcmsFunctions, &LoadLcms>(QUARVEL_SONAME_LCMS2, "colour management library (lcms2)");
}

std::string ProbeLcms(const char* file) { return dynamic::Probe<LcmsFunctions, &LoadLcms>(file); }

}  // namespace quarvel::render::detail
