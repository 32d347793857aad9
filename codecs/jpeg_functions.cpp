// The table of the library: opened with the dynamic loader under the name
// the build found it by, and kept open for the life of the process; on
// Windows the statically linked functions' own addresses.
#include "base/dynamic_library.h"
#include "codecs/jpeg_functions.h"

namespace quarvel::codecs::detail {

QUARVEL_DYNAMIC_TABLE(Jpeg, JpegFunctions, QUARVEL_JPEG_FUNCTIONS, QUARVEL_SONAME_JPEG, "JPEG library (libjpeg)")

}  // namespace quarvel::codecs::detail
