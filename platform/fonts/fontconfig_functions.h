// The fontconfig functions the installed-font lookups call, as a table of
// pointers. On Linux the library is opened at the first lookup of an
// installed font, so a process that never needs it never maps it (nor the
// libraries it pulls in); on Windows it is linked in and the table holds the
// functions' addresses. The library's headers give the types.
#pragma once

#include "base/dynamic_library.h"

#include <fontconfig/fontconfig.h>

#include <string>

namespace quarvel::platform::fonts::detail {

#define QUARVEL_FONTCONFIG_FUNCTIONS(F) \
  F(FcConfigDestroy) F(FcFontList) F(FcFontSetDestroy) F(FcInitLoadConfigAndFonts) \
  F(FcLangSetCreate) F(FcLangSetDestroy) F(FcLangSetEqual) F(FcLangSetHasLang)       \
  F(FcObjectSetBuild) F(FcObjectSetDestroy) F(FcPatternCreate) F(FcPatternDestroy)    \
  F(FcPatternGetBool) F(FcPatternGetInteger) F(FcPatternGetLangSet) F(FcPatternGetString)

struct FontconfigFunctions {
  QUARVEL_FONTCONFIG_FUNCTIONS(QUARVEL_DYNAMIC_POINTER)
};

// Fills table from the library file (a name the dynamic loader searches
// for, or a path); false with the loader's reason in error when the file
// cannot be opened or lacks one of the functions. Windows ignores file.
bool LoadFontconfig(const char* file, FontconfigFunctions& table, std::string& error);

// The process's table, loaded at the first call (thread-safe); throws
// std::runtime_error with the reason when the library cannot be loaded.
const FontconfigFunctions& RequireFontconfig();

// The same for the calls, which are many: once loaded, only the check of
// a flag before each call (the cost the linker's own stubs had).
inline const FontconfigFunctions& Fontconfig() {
  static const FontconfigFunctions& table = RequireFontconfig();
  return table;
}

// Empty when file would fill the table, else the reason it would not.
std::string ProbeFontconfig(const char* file);

}  // namespace quarvel::platform::fonts::detail
