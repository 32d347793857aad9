// The table of the library: opened with the dynamic loader under the name
// the build found it by, and kept open for the life of the process; on
// Windows the statically linked functions' own addresses.
#include "base/dynamic_library.h"
#include "platform/fonts/fontconfig_functions.h"

namespace quarvel::platform::fonts::detail {

QUARVEL_DYNAMIC_TABLE(Fontconfig, FontconfigFunctions, QUARVEL_FONTCONFIG_FUNCTIONS, QUARVEL_SONAME_FONTCONFIG, "font configuration library (fontconfig)")

}  // namespace quarvel::platform::fonts::detail
