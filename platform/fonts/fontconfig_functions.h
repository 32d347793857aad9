// The fontconfig functions the installed-font lookups call, as a table of
// pointers. On Linux the library is opened at the first lookup of an
// installed font, so a process that never needs it never maps it (nor the
// libraries it pulls in); on Windows it is linked in and the table holds the
// functions' addresses. The library's headers give the types.
#pragma once

#include <fontconfig/fontconfig.h>

#include <string>

#include "base/dynamic_library.h"

namespace quarvel::platform::fonts::detail {

#define QUARVEL_FONTCONFIG_FUNCTIONS(F) \
  F(FcConfigDestroy) F(FcFontList) F(FcFontSetDestroy) F(FcInitLoadConfigAndFonts) \
  F(FcLangSetCreate) F(FcLangSetDestroy) F(FcLangSetEqual) F(FcLangSetHasLang)       \
  F(FcObjectSetBuild) F(FcObjectSetDestroy) F(FcPatternCreate) F(FcPatternDestroy)    \
  F(FcPatternGetBool) F(FcPatternGetInteger) F(FcPatternGetLangSet) F(FcPatternGetString)

QUARVEL_DYNAMIC_TABLE_DECLARATIONS(Fontconfig, FontconfigFunctions, QUARVEL_FONTCONFIG_FUNCTIONS)

}  // namespace quarvel::platform::fonts::detail
