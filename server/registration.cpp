// Writing and removing the server's registration in the registry store.
#include <filesystem>

#include "platform/com/registry.h"
#include "server/server.h"

namespace quarvel::server {

using namespace quarvel::com;

namespace {
std::string ClassKey(bool perUser) {
  return std::string(ClassesRoot(perUser)) + "\\CLSID\\" + GuidToString(ClsidQuarvelX());
}
std::string ProgIdKey(bool perUser) { return std::string(ClassesRoot(perUser)) + "\\" + kProgID; }
}  // namespace

// Registers the type library first and writes the class keys only if that worked. The keys link
// both ways: the ProgID leads to the class id through Clsid, and the class leads back through
// ProgID. A key added here needs a matching deletion in UnregisterServer.
HRESULT RegisterServer(const std::string& libraryPath, bool perUser) {
  try {
    const TypeLibDesc& lib = *TypeLibrary();
    // front() is valid because TypeLibrary aborts the process on a library without coclasses.
    const CoClassDesc& cls = lib.coclasses.front();
    // The path is UTF-8 text: it goes through char8_t, which Windows does not
    // read in the ANSI code page.
    const std::u8string absolute =
        std::filesystem::absolute(std::filesystem::path(std::u8string(libraryPath.begin(), libraryPath.end())))
            .lexically_normal()
            .u8string();
    const std::string full(absolute.begin(), absolute.end());
    if (FAILED(RegisterTypeLib(lib, full, perUser))) return E_FAIL;
    RegistryStore store = RegistryStore::Open();
    const std::string classKey = ClassKey(perUser);
    store.SetValue(classKey, "", cls.help);
    store.SetValue(classKey + "\\InprocServer32", "", full);
    // Apartment makes COM run the object's calls on the one thread it was created for, which suits
    // the thread check in TQuarvelX::Run.
    store.SetValue(classKey + "\\InprocServer32", "ThreadingModel", "Apartment");
    store.SetValue(ProgIdKey(perUser), "", cls.help);
    store.SetValue(ProgIdKey(perUser) + "\\Clsid", "", GuidToString(cls.clsid));
    store.SetValue(classKey + "\\ProgID", "", kProgID);
    store.SetValue(classKey + "\\Version", "", std::to_string(lib.major) + "." + std::to_string(lib.minor));
    store.SetValue(classKey + "\\TypeLib", "", GuidToString(lib.libid));
    return SUCCEEDED(store.Save()) ? S_OK : E_FAIL;
  } catch (...) {
    // Callers get an HRESULT and no exception; a path that cannot be made absolute ends here too.
    return E_FAIL;
  }
}

// Subkeys go before their parents, so a key no longer holds the subkeys RegisterServer made by the
// time it is deleted itself.
HRESULT UnregisterServer(bool perUser) {
  try {
    if (FAILED(UnRegisterTypeLib(*TypeLibrary(), perUser))) return E_FAIL;
    RegistryStore store = RegistryStore::Open();
    const std::string classKey = ClassKey(perUser);
    store.DeleteKey(classKey + "\\TypeLib");
    store.DeleteKey(classKey + "\\Version");
    store.DeleteKey(classKey + "\\ProgID");
    store.DeleteKey(ProgIdKey(perUser) + "\\Clsid");
    store.DeleteKey(ProgIdKey(perUser));
    store.DeleteKey(classKey + "\\InprocServer32");
    store.DeleteKey(classKey);
    return SUCCEEDED(store.Save()) ? S_OK : E_FAIL;
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace quarvel::server
