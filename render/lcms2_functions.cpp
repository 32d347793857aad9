// The table of the library: opened with the dynamic loader under the name
// the build found it by, and kept open for the life of the process; on
// Windows the statically linked functions' own addresses.
#include "base/dynamic_library.h"
#include "render/lcms2_functions.h"

namespace quarvel::render::detail {

QUARVEL_DYNAMIC_TABLE(Lcms, LcmsFunctions, QUARVEL_LCMS_FUNCTIONS, QUARVEL_SONAME_LCMS2, "colour management library (lcms2)")

}  // namespace quarvel::render::detail
