// The table of the library: opened with the dynamic loader under the name
// the build found it by, and kept open for the life of the process; on
// Windows the statically linked functions' own addresses.
#include "base/dynamic_library.h"
#include "codecs/jbig2dec_functions.h"

namespace quarvel::codecs::detail {

QUARVEL_DYNAMIC_TABLE(Jbig2, Jbig2Functions, QUARVEL_JBIG2_FUNCTIONS, QUARVEL_SONAME_JBIG2DEC, "JBIG2 library (jbig2dec)")

}  // namespace quarvel::codecs::detail
