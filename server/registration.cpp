// Writing and removing the server's registration in the registry store.
#include <filesystem>

#include "platform/com/registry.h"
#include "server/server.h"

namespace quarvel::server {

using namespace quarvel::com;

namespace {
std::string ClassKey() { return std::string(HKEY_CLASSES_ROOT) + "\\CLSID\\" + GuidToString(ClsidQuarvelX()); }
std::string ProgIdKey() { return std::string(HKEY_CLASSES_ROOT) + "\\" + kProgID; }
}  // namespace

HRESULT RegisterServer(const std::string& libraryPath) {
  try {
    const TypeLibDesc& lib = *TypeLibrary();
    const CoClassDesc& cls = lib.coclasses.front();
    // The path is UTF-8 text: it goes through char8_t, which Windows does not
    // read in the ANSI code page.
    const std::u8string absolute =
        std::filesystem::absolute(std::filesystem::path(std::u8string(libraryPath.begin(), libraryPath.end())))
            .lexically_normal()
            .u8string();
    const std::string full(absolute.begin(), absolute.end());
    if (FAILED(RegisterTypeLib(lib, full))) return E_FAIL;
    RegistryStore store = RegistryStore::Open();
    const std::string classKey = ClassKey();
    store.SetValue(classKey, "", cls.help);
    store.SetValue(classKey + "\\InprocServer32", "", full);
    store.SetValue(classKey + "\\InprocServer32", "ThreadingModel", "Apartment");
    store.SetValue(ProgIdKey(), "", cls.help);
    store.SetValue(ProgIdKey() + "\\Clsid", "", GuidToString(cls.clsid));
    store.SetValue(classKey + "\\ProgID", "", kProgID);
    store.SetValue(classKey + "\\Version", "", std::to_string(lib.major) + "." + std::to_string(lib.minor));
    store.SetValue(classKey + "\\TypeLib", "", GuidToString(lib.libid));
    return SUCCEEDED(store.Save()) ? S_OK : E_FAIL;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT UnregisterServer() {
  try {
    if (FAILED(UnRegisterTypeLib(*TypeLibrary()))) return E_FAIL;
    RegistryStore store = RegistryStore::Open();
    const std::string classKey = ClassKey();
    store.DeleteKey(classKey + "\\TypeLib");
    store.DeleteKey(classKey + "\\Version");
    store.DeleteKey(classKey + "\\ProgID");
    store.DeleteKey(ProgIdKey() + "\\Clsid");
    store.DeleteKey(ProgIdKey());
    store.DeleteKey(classKey + "\\InprocServer32");
    store.DeleteKey(classKey);
    return SUCCEEDED(store.Save()) ? S_OK : E_FAIL;
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace quarvel::server
