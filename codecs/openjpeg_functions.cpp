// The table of the library: opened with the dynamic loader under the name
// the build found it by, and kept open for the life of the process; on
// Windows the statically linked functions' own addresses.
#include "base/dynamic_library.h"
#include "codecs/openjpeg_functions.h"

namespace quarvel::codecs::detail {

QUARVEL_DYNAMIC_TABLE(OpenJpeg, OpenJpegFunctions, QUARVEL_OPENJPEG_FUNCTIONS, QUARVEL_SONAME_OPENJP2, "JPEG 2000 library (OpenJPEG)")

}  // namespace quarvel::codecs::detail
