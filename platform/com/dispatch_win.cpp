// Late-bound calls on Windows: the system's dispatch over the type library
// embedded in this module (resource TYPELIB 1), so that names, invoke kinds,
// named and by-reference arguments and coercions behave exactly as clients
// know them. The system calls the members through the interface's function
// table.
#include <map>
#include <mutex>

#include "platform/com/autoobject.h"

#include <windows.h>
#include <ole2.h>

namespace quarvel::com {
namespace {

// The module (DLL) this code is linked into.
HMODULE OwnModule() {
  HMODULE module = nullptr;
  ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&OwnModule), &module);
  return module;
}

// The system's type information for an interface of the embedded library,
// loaded once per process; null when the library or the interface is
// missing.
::ITypeInfo* SystemTypeInfo(const IID& iid) {
  static std::mutex lock;
  static ::ITypeLib* library = nullptr;
  static bool tried = false;
  static std::map<std::string, ::ITypeInfo*> infos;
  std::lock_guard<std::mutex> guard(lock);
  if (!tried) {
    tried = true;
    wchar_t path[MAX_PATH + 1] = {};
    const DWORD length = ::GetModuleFileNameW(OwnModule(), path, MAX_PATH);
    if (length > 0 && length < MAX_PATH) ::LoadTypeLibEx(path, REGKIND_NONE, &library);
  }
  if (!library) return nullptr;
  const std::string key = GuidToString(iid);
  auto found = infos.find(key);
  if (found != infos.end()) return found->second;
  ::ITypeInfo* info = nullptr;
  if (FAILED(library->GetTypeInfoOfGuid(reinterpret_cast<const ::GUID&>(iid), &info))) info = nullptr;
  infos.emplace(key, info);
  return info;
}

}  // namespace

HRESULT DispatchCore::GetTypeInfo(UINT index, ITypeInfo** pp) const {
  if (HRESULT hr = apartment_.Check(); hr < 0) return hr;
  if (!pp) return E_POINTER;
  *pp = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  ::ITypeInfo* info = SystemTypeInfo(iface_->iid);
  if (!info) return TYPE_E_LIBNOTREGISTERED;
  info->AddRef();
  *pp = reinterpret_cast<ITypeInfo*>(info);
  return S_OK;
}

HRESULT DispatchCore::GetIDsOfNames(const OLECHAR* const* names, UINT count, DISPID* ids) const {
  if (HRESULT hr = apartment_.Check(); hr < 0) return hr;
  ::ITypeInfo* info = SystemTypeInfo(iface_->iid);
  if (!info) return TYPE_E_LIBNOTREGISTERED;
  return ::DispGetIDsOfNames(info, reinterpret_cast<::LPOLESTR*>(const_cast<OLECHAR**>(names)), count, reinterpret_cast<::DISPID*>(ids));
}

HRESULT DispatchCore::Invoke(DISPID id, WORD flags, DISPPARAMS* dp, VARIANT* result, EXCEPINFO* excep,
                             UINT* argErr, MemberCall, void* self) const {
  if (HRESULT hr = apartment_.Check(); hr < 0) return hr;
  ::ITypeInfo* info = SystemTypeInfo(iface_->iid);
  if (!info) return TYPE_E_LIBNOTREGISTERED;
  return ::DispInvoke(self, info, id, flags, reinterpret_cast<::DISPPARAMS*>(dp), reinterpret_cast<::VARIANT*>(result),
                      reinterpret_cast<::EXCEPINFO*>(excep), argErr);
}

}  // namespace quarvel::com
