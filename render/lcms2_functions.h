// The lcms2 functions the ICC colour spaces call, as a table of pointers. On
// Linux the library is opened at the first ICC profile read, so a process
// that never needs it never maps it (nor the libraries it pulls in); on
// Windows it is linked in and the table holds the functions' addresses. The
// library's headers give the types.
#pragma once

#include "base/dynamic_library.h"

#include <lcms2.h>

#include <string>

namespace quarvel::render::detail {

#define QUARVEL_LCMS_FUNCTIONS(F) \
  F(cmsCloseProfile) F(cmsCreateTransform) F(cmsCreate_sRGBProfile) F(cmsDeleteTransform) \
  F(cmsDoTransform) F(cmsGetColorSpace) F(cmsOpenProfileFromMem)

struct LcmsFunctions {
  QUARVEL_LCMS_FUNCTIONS(QUARVEL_DYNAMIC_POINTER)
};

// Fills table from the library file (a name the dynamic loader searches
// for, or a path); false with the loader's reason in error when the file
// cannot be opened or lacks one of the functions. Windows ignores file.
bool LoadLcms(const char* file, LcmsFunctions& table, std::string& error);

// The process's table, loaded at the first call (thread-safe); throws
// std::runtime_error with the reason when the library cannot be loaded.
const LcmsFunctions& RequireLcms();

// The same for the calls, which are many: once loaded, only the check of
// a flag before each call (the cost the linker's own stubs had).
inline const LcmsFunctions& Lcms() {
  static const LcmsFunctions& table = RequireLcms();
  return table;
}

// Empty when file would fill the table, else the reason it would not.
std::string ProbeLcms(const char* file);

}  // namespace quarvel::render::detail
