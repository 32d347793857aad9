// For the files that call the library: each function name stands for its
// entry in the process's table, so the calls read as plain library calls
// and load the library at the first one. Include after the library's own
// headers (this one includes them) and never in the table's loader.
#pragma once

#include "platform/fonts/fontconfig_functions.h"

#define FcConfigDestroy (::quarvel::platform::fonts::detail::Fontconfig().FcConfigDestroy)
#define FcFontList (::quarvel::platform::fonts::detail::Fontconfig().FcFontList)
#define FcFontSetDestroy (::quarvel::platform::fonts::detail::Fontconfig().FcFontSetDestroy)
#define FcInitLoadConfigAndFonts (::quarvel::platform::fonts::detail::Fontconfig().FcInitLoadConfigAndFonts)
#define FcLangSetCreate (::quarvel::platform::fonts::detail::Fontconfig().FcLangSetCreate)
#define FcLangSetDestroy (::quarvel::platform::fonts::detail::Fontconfig().FcLangSetDestroy)
#define FcLangSetEqual (::quarvel::platform::fonts::detail::Fontconfig().FcLangSetEqual)
#define FcLangSetHasLang (::quarvel::platform::fonts::detail::Fontconfig().FcLangSetHasLang)
#define FcObjectSetBuild (::quarvel::platform::fonts::detail::Fontconfig().FcObjectSetBuild)
#define FcObjectSetDestroy (::quarvel::platform::fonts::detail::Fontconfig().FcObjectSetDestroy)
#define FcPatternCreate (::quarvel::platform::fonts::detail::Fontconfig().FcPatternCreate)
#define FcPatternDestroy (::quarvel::platform::fonts::detail::Fontconfig().FcPatternDestroy)
#define FcPatternGetBool (::quarvel::platform::fonts::detail::Fontconfig().FcPatternGetBool)
#define FcPatternGetInteger (::quarvel::platform::fonts::detail::Fontconfig().FcPatternGetInteger)
#define FcPatternGetLangSet (::quarvel::platform::fonts::detail::Fontconfig().FcPatternGetLangSet)
#define FcPatternGetString (::quarvel::platform::fonts::detail::Fontconfig().FcPatternGetString)
