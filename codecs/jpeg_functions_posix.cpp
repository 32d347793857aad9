// The table from the shared library, opened with the dynamic loader under
// the name the build found it by. It stays open for the life of the process.
#include "base/dynamic_library.h"
#include "codecs/jpeg_functions.h"

namespace quarvel::codecs::detail {

bool LoadJpeg(const char* file, JpegFunctions& table, std::string& error) {
  dynamic::LibraryFile library;
  if (!library.Open(file, error)) return false;
  JpegFunctions loaded;
  QUARVEL_JPEG_FUNCTIONS(QUARVEL_DYNAMIC_RESOLVE)
  library.Keep();
  table = loaded;
  return true;
}

const JpegFunctions& RequireJpeg() {
  return dynamic::RequireTable<JpegFunctions, &LoadJpeg>(QUARVEL_SONAME_JPEG, "JPEG library (libjpeg)");
}

std::string ProbeJpeg(const char* file) { return dynamic::Probe<JpegFunctions, &LoadJpeg>(file); }

}  // namespace quarvel::codecs::detail
