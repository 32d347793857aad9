// The table from the shared library, opened with the dynamic loader. The
// library stays open for the life of the process.
#include <dlfcn.h>

#include "platform/xml/functions.h"

namespace quarvel::xml::detail {

bool LoadFunctions(const char* file, Functions& table, std::string& error) {
  void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    error = reason != nullptr ? reason : std::string(file) + ": cannot be opened";
    return false;
  }
  Functions loaded;
#define QUARVEL_XML_RESOLVE(name)                                       \
  loaded.name = reinterpret_cast<decltype(loaded.name)>(dlsym(handle, #name)); \
  if (loaded.name == nullptr) {                                         \
    const char* reason = dlerror();                                     \
    error = reason != nullptr ? reason : std::string(file) + ": no " #name; \
    dlclose(handle);                                                    \
    return false;                                                       \
  }
  QUARVEL_XML_FUNCTIONS(QUARVEL_XML_RESOLVE)
#undef QUARVEL_XML_RESOLVE
  table = loaded;
  return true;
}

}  // namespace quarvel::xml::detail
