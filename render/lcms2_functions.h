// The lcms2 functions the ICC colour spaces call, as a table of pointers. On
// Linux the library is opened at the first ICC profile read, so a process
// that never needs it never maps it (nor the libraries it pulls in); on
// Windows it is linked in and the table holds the functions' addresses. The
// library's headers give the types.
#pragma once

#include <lcms2.h>

#include <string>

#include "base/dynamic_library.h"

namespace quarvel::render::detail {

#define QUARVEL_LCMS_FUNCTIONS(F) \
  F(cmsCloseProfile) F(cmsCreateTransform) F(cmsCreate_sRGBProfile) F(cmsDeleteTransform) \
  F(cmsDoTransform) F(cmsGetColorSpace) F(cmsOpenProfileFromMem)

QUARVEL_DYNAMIC_TABLE_DECLARATIONS(Lcms, LcmsFunctions, QUARVEL_LCMS_FUNCTIONS)

}  // namespace quarvel::render::detail
