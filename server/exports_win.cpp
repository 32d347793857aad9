// The entry points of the in-process server on Windows, exported by
// QuarvelM32.def with the component model's calling convention (the four of
// every server, and DllInstall for the registration of one user), and the
// DLL's entry point.
#include <string>

#include "server/server.h"

#include <windows.h>

using namespace quarvel;

// The system's headers define the result codes as macros, with the values
// of ours.
namespace {

HMODULE g_module = nullptr;

std::string Utf8(const std::wstring& text) {
  return com::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

// The DLL's full file name; its short 8.3 form when the path has a blank,
// as the registration writes it.
std::string OwnPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(g_module, path.data(), DWORD(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    if (path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
  if (path.find(L' ') != std::wstring::npos) {
    const DWORD shortLength = ::GetShortPathNameW(path.c_str(), nullptr, 0);
    std::wstring shortPath(shortLength, L'\0');
    if (shortLength > 0 && ::GetShortPathNameW(path.c_str(), shortPath.data(), shortLength) > 0) {
      shortPath.resize(wcslen(shortPath.c_str()));
      return Utf8(shortPath);
    }
  }
  return Utf8(path);
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    // No thread notifications are needed.
    ::DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

com::HRESULT __stdcall DllGetClassObject(const com::CLSID& clsid, const com::IID& iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!(clsid == server::ClsidQuarvelX())) return CLASS_E_CLASSNOTAVAILABLE;
  com::IClassFactory2* f = server::CreateQuarvelXFactory();
  const com::HRESULT hr = f->QueryInterface(iid, ppv);
  f->Release();
  return hr;
}

com::HRESULT __stdcall DllCanUnloadNow() {
  return (server::LiveObjects() > 0 || server::ServerLocks() > 0) ? S_FALSE : S_OK;
}

com::HRESULT __stdcall DllRegisterServer() {
  const std::string path = OwnPath();
  if (path.empty()) return E_FAIL;
  return server::RegisterServer(path);
}

com::HRESULT __stdcall DllUnregisterServer() { return server::UnregisterServer(); }

// "regsvr32 /n /i:user" registers for the current user only, without
// administrator rights; with /u it removes that registration.
com::HRESULT __stdcall DllInstall(BOOL install, const wchar_t* commandLine) {
  if (!commandLine || _wcsicmp(commandLine, L"user") != 0) return E_INVALIDARG;
  if (!install) return server::UnregisterServer(true);
  const std::string path = OwnPath();
  if (path.empty()) return E_FAIL;
  return server::RegisterServer(path, true);
}

}  // extern "C"
