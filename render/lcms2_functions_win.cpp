// The table from the statically linked library: the functions' own
// addresses.
#include "base/dynamic_library.h"
#include "render/lcms2_functions.h"

namespace quarvel::render::detail {

bool LoadLcms(const char*, LcmsFunctions& table, std::string&) {
  QUARVEL_LCMS_FUNCTIONS(QUARVEL_DYNAMIC_ADDRESS)
  return true;
}

const LcmsFunctions& RequireLcms() {
  return dynamic::RequireTable<LcmsFunctions, &LoadLcms>(nullptr, "colour management library (lcms2)");
}

std::string ProbeLcms(const char* file) { return dynamic::Probe<LcmsFunctions, &LoadLcms>(file); }

}  // namespace quarvel::render::detail
