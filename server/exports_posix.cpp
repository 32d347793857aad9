// The four entry points of the in-process server, with C linkage.
#include <dlfcn.h>

#include "server/server.h"

using namespace quarvel;
using namespace quarvel::com;

namespace {
// Asks for the module that contains RegisterServer, which gives the library's own file instead of
// the host program's.
std::string OwnPath() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&server::RegisterServer), &info) && info.dli_fname)
    return info.dli_fname;
  return {};
}
}  // namespace

extern "C" {

__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!(clsid == server::ClsidQuarvelX())) return CLASS_E_CLASSNOTAVAILABLE;
  IClassFactory2* f = server::CreateQuarvelXFactory();
  // On success the caller holds its own reference, so the Release below drops just the one from
  // creation; on failure it lets the factory go.
  HRESULT hr = f->QueryInterface(iid, ppv);
  f->Release();
  return hr;
}

// S_FALSE keeps the library loaded while an object or a server lock remains.
__attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
  return (server::LiveObjects() > 0 || server::ServerLocks() > 0) ? S_FALSE : S_OK;
}

__attribute__((visibility("default"))) HRESULT DllRegisterServer() {
  std::string path = OwnPath();
  if (path.empty()) return E_FAIL;
  return server::RegisterServer(path);
}

__attribute__((visibility("default"))) HRESULT DllUnregisterServer() { return server::UnregisterServer(); }

}  // extern "C"
