// The table from the statically linked library: the functions' own
// addresses.
#include "base/dynamic_library.h"
#include "output/jpeg_functions.h"

namespace quarvel::output::detail {

bool LoadJpeg(const char*, JpegFunctions& table, std::string&) {
  QUARVEL_JPEG_WRITER_FUNCTIONS(QUARVEL_DYNAMIC_ADDRESS)
  return true;
}

const JpegFunctions& RequireJpeg() {
  return dynamic::RequireTable<JpegFunctions, &LoadJpeg>(nullptr, "JPEG library (libjpeg)");
}

std::string ProbeJpeg(const char* file) { return dynamic::Probe<JpegFunctions, &LoadJpeg>(file); }

}  // namespace quarvel::output::detail
