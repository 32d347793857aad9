// Loads a shared library as a FoxPro host does and finds its entry: dlopen
// and dlsym on POSIX systems, LoadLibrary and GetProcAddress on Windows.
#pragma once

#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace quarvel::foxpro::testing {

class SharedLibrary {
 public:
  explicit SharedLibrary(const std::string& path) {
#ifdef _WIN32
    handle_ = ::LoadLibraryA(path.c_str());
    if (!handle_) error_ = "LoadLibrary failed with error " + std::to_string(::GetLastError());
#else
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) error_ = ::dlerror();
#endif
  }
  ~SharedLibrary() {
#ifdef _WIN32
    if (handle_) ::FreeLibrary(handle_);
#else
    if (handle_) ::dlclose(handle_);
#endif
  }
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool ok() const { return handle_ != nullptr; }
  const std::string& error() const { return error_; }
  // The address of an exported symbol, or null.
  void* Symbol(const char* name) const {
#ifdef _WIN32
    return handle_ ? reinterpret_cast<void*>(::GetProcAddress(handle_, name)) : nullptr;
#else
    return handle_ ? ::dlsym(handle_, name) : nullptr;
#endif
  }

 private:
#ifdef _WIN32
  HMODULE handle_ = nullptr;
#else
  void* handle_ = nullptr;
#endif
  std::string error_;
};

}  // namespace quarvel::foxpro::testing
