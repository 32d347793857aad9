// For the files that call the library: each function name stands for its
// entry in the process's table, so the calls read as plain library calls
// and load the library at the first one. Include after the library's own
// headers (this one includes them) and never in the table's loader.
#pragma once

#include "render/lcms2_functions.h"

#define cmsCloseProfile (::quarvel::render::detail::Lcms().cmsCloseProfile)
#define cmsCreateTransform (::quarvel::render::detail::Lcms().cmsCreateTransform)
#define cmsCreate_sRGBProfile (::quarvel::render::detail::Lcms().cmsCreate_sRGBProfile)
#define cmsDeleteTransform (::quarvel::render::detail::Lcms().cmsDeleteTransform)
#define cmsDoTransform (::quarvel::render::detail::Lcms().cmsDoTransform)
#define cmsGetColorSpace (::quarvel::render::detail::Lcms().cmsGetColorSpace)
#define cmsOpenProfileFromMem (::quarvel::render::detail::Lcms().cmsOpenProfileFromMem)
