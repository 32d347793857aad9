// The table from the statically linked library: the functions' own
// addresses.
#include "base/dynamic_library.h"
#include "codecs/openjpeg_functions.h"

namespace quarvel::codecs::detail {

bool LoadOpenJpeg(const char*, OpenJpegFunctions& table, std::string&) {
  QUARVEL_OPENJPEG_FUNCTIONS(QUARVEL_DYNAMIC_ADDRESS)
  return true;
}

const OpenJpegFunctions& RequireOpenJpeg() {
  return dynamic::RequireTable<OpenJpegFunctions, &LoadOpenJpeg>(nullptr, "JPEG 2000 library (OpenJPEG)");
}

std::string ProbeOpenJpeg(const char* file) { return dynamic::Probe<OpenJpegFunctions, &LoadOpenJpeg>(file); }

}  // namespace quarvel::codecs::detail
