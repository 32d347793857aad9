// The table from the shared library, opened with the dynamic loader under
// the name the build found it by. It stays open for the life of the process.
#include "base/dynamic_library.h"
#include "platform/fonts/fontconfig_functions.h"

namespace quarvel::platform::fonts::detail {

bool LoadFontconfig(const char* file, FontconfigFunctions& table, std::string& error) {
  dynamic::LibraryFile library;
  if (!library.Open(file, error)) return false;
  FontconfigFunctions loaded;
  QUARVEL_FONTCONFIG_FUNCTIONS(QUARVEL_DYNAMIC_RESOLVE)
  library.Keep();
  table = loaded;
  return true;
}

const FontconfigFunctions& RequireFontconfig() {
  return dynamic::RequireTable<FontconfigFunctions, &LoadFontconfig>(QUARVEL_SONAME_FONTCONFIG, "font configuration library (fontconfig)");
}

std::string ProbeFontconfig(const char* file) { return dynamic::Probe<FontconfigFunctions, &LoadFontconfig>(file); }

}  // namespace quarvel::platform::fonts::detail
