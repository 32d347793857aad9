// The table of the library: opened with the dynamic loader under the name
// the build found it by, and kept open for the life of the process; on
// Windows the statically linked functions' own addresses.
#include "base/dynamic_library.h"
#include "platform/draw/cairo_functions.h"

namespace quarvel::draw::detail {

QUARVEL_DYNAMIC_TABLE(Cairo, CairoFunctions, QUARVEL_CAIRO_FUNCTIONS, QUARVEL_SONAME_CAIRO, "drawing library (cairo)")

}  // namespace quarvel::draw::detail
