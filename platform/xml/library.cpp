// The process's table of libxml2 functions, loaded once.
#include <atomic>

#include "platform/xml/functions.h"
#include "platform/xml/xml.h"

namespace quarvel::xml::detail {

namespace {

// Set only once the table is filled and the parser initialised; LibraryLoaded reads it without
// causing a load.
std::atomic<bool> g_loaded{false};

#ifdef _WIN32
constexpr const char* kLibraryFile = nullptr;
#else
constexpr const char* kLibraryFile = "libxml2.so.2";
#endif

struct LoadedLibrary {
  Functions table;
  std::string error;
  bool ok = false;
};

// The static's initialiser runs once, and threads arriving meanwhile wait for it, so none sees a
// table before xmlInitParser has run. A failure is kept as well: later calls get the same error
// and do not try again.
const LoadedLibrary& Loaded() {
  static const LoadedLibrary* library = [] {
    auto* lib = new LoadedLibrary;  // lives as long as the process
    lib->ok = LoadFunctions(kLibraryFile, lib->table, lib->error);
    if (lib->ok) {
      lib->table.xmlInitParser();
      g_loaded = true;
    } else {
      lib->error = "the XML library cannot be loaded: " + lib->error;
    }
    return lib;
  }();
  return *library;
}

}  // namespace

const Functions* Library(std::string* error) {
  const LoadedLibrary& lib = Loaded();
  if (!lib.ok) {
    if (error != nullptr) *error = lib.error;
    return nullptr;
  }
  return &lib.table;
}

const Functions& Lib() { return Loaded().table; }

}  // namespace quarvel::xml::detail

namespace quarvel::xml {

bool LibraryLoaded() { return detail::g_loaded; }

// Resolves into a throwaway table, leaving the process's own table and g_loaded untouched. An
// empty result means success.
std::string ProbeLibrary(const char* file) {
  detail::Functions table;
  std::string error;
  return detail::LoadFunctions(file, table, error) ? std::string() : error;
}

}  // namespace quarvel::xml
