// The table of the library: opened with the dynamic loader under the name
// the build found it by, and kept open for the life of the process; on
// Windows the statically linked functions' own addresses.
#include "base/dynamic_library.h"
#include "pdf/fonts/freetype_functions.h"

namespace quarvel::pdf::fonts::detail {

QUARVEL_DYNAMIC_TABLE(FreeType, FreeTypeFunctions, QUARVEL_FREETYPE_FUNCTIONS, QUARVEL_SONAME_FREETYPE, "font library (FreeType)")

}  // namespace quarvel::pdf::fonts::detail
