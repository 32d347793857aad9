#include "platform/com/loader.h"

#include <dlfcn.h>

#include "platform/com/registry.h"

namespace quarvel::com {

InprocServer::InprocServer(const std::string& path) : path_(path) {
  handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* e = ::dlerror();
    error_ = e ? e : "cannot load library";
    return;
  }
  getClassObject_ = reinterpret_cast<DllGetClassObjectFn>(::dlsym(handle_, "DllGetClassObject"));
  canUnloadNow_ = reinterpret_cast<DllCanUnloadNowFn>(::dlsym(handle_, "DllCanUnloadNow"));
  register_ = reinterpret_cast<DllRegisterFn>(::dlsym(handle_, "DllRegisterServer"));
  unregister_ = reinterpret_cast<DllRegisterFn>(::dlsym(handle_, "DllUnregisterServer"));
  if (!getClassObject_) error_ = "the library exports no DllGetClassObject";
}

InprocServer::~InprocServer() {
  // The library stays loaded until the process ends, as the platform keeps
  // in-process servers until it is asked to free unused ones: objects and
  // process-wide state of the server may still be in use, and unloading
  // under them would leave dangling code and data.
}

HRESULT InprocServer::GetClassObject(REFCLSID clsid, REFIID iid, void** ppv) const {
  if (!ok()) return CO_E_DLLNOTFOUND;
  return getClassObject_(clsid, iid, ppv);
}

HRESULT InprocServer::CanUnloadNow() const { return canUnloadNow_ ? canUnloadNow_() : S_FALSE; }
HRESULT InprocServer::Register() const { return register_ ? register_() : CO_E_ERRORINDLL; }
HRESULT InprocServer::Unregister() const { return unregister_ ? unregister_() : CO_E_ERRORINDLL; }

bool ResolveProgID(const std::string& progId, CLSID* clsid, std::string* serverPath) {
  RegistryStore store = RegistryStore::Open();
  std::string root = HKEY_CLASSES_ROOT;
  auto id = store.GetValue(root + "\\" + progId + "\\Clsid");
  if (!id) return false;
  auto g = GuidFromString(*id);
  if (!g) return false;
  auto path = store.GetValue(root + "\\CLSID\\" + GuidToString(*g) + "\\InprocServer32");
  if (!path || path->empty()) return false;
  if (clsid) *clsid = *g;
  if (serverPath) *serverPath = *path;
  return true;
}

}  // namespace quarvel::com
