// The server's identity, read from its embedded type library, and its
// object and lock counters.
#include <cstdio>
#include <cstdlib>

#include "resources/resources.h"
#include "server/server.h"

namespace quarvel::server {

std::shared_ptr<const com::TypeLibDesc> TypeLibrary() {
  static const std::shared_ptr<const com::TypeLibDesc> lib = [] {
    std::string error;
    auto parsed = com::ParseTypeLib(resources::TypeLibText(), &error);
    if (!parsed || parsed->coclasses.empty() || !parsed->FindInterface("IQuarvelX")) {
      // The text is compiled in; a broken one is a build fault, not input.
      std::fprintf(stderr, "embedded type library is invalid: %s\n", error.c_str());
      std::abort();
    }
    return std::make_shared<const com::TypeLibDesc>(std::move(*parsed));
  }();
  return lib;
}

const com::InterfaceDesc& QuarvelXInterface() { return *TypeLibrary()->FindInterface("IQuarvelX"); }
const com::CLSID& ClsidQuarvelX() { return TypeLibrary()->coclasses.front().clsid; }
const com::IID& IidIQuarvelX() { return QuarvelXInterface().iid; }

std::atomic<int>& LiveObjects() {
  static std::atomic<int> n{0};
  return n;
}

std::atomic<int>& ServerLocks() {
  static std::atomic<int> n{0};
  return n;
}

}  // namespace quarvel::server
