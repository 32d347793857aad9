// The table from the shared library, opened with the dynamic loader under
// the name the build found it by. It stays open for the life of the process.
#include "base/dynamic_library.h"
#include "codecs/openjpeg_functions.h"

namespace quarvel::codecs::detail {

bool LoadOpenJpeg(const char* file, OpenJpegFunctions& table, std::string& error) {
  dynamic::LibraryFile library;
  if (!library.Open(file, error)) return false;
  OpenJpegFunctions loaded;
  QUARVEL_OPENJPEG_FUNCTIONS(QUARVEL_DYNAMIC_RESOLVE)
  library.Keep();
  table = loaded;
  return true;
}

const OpenJpegFunctions& RequireOpenJpeg() {
  return dynamic::RequireTable<OpenJpegFunctions, &LoadOpenJpeg>(QUARVEL_SONAME_OPENJP2, "JPEG 2000 library (OpenJPEG)");
}

std::string ProbeOpenJpeg(const char* file) { return dynamic::Probe<OpenJpegFunctions, &LoadOpenJpeg>(file); }

}  // namespace quarvel::codecs::detail
