// The registry store on Windows is the system registry: every change is
// written at once, Save has nothing left to do, and the type library is
// registered by the system from the module that embeds it.
#include "platform/com/registry.h"

#include <windows.h>
#include <ole2.h>

#include <cwchar>
#include <stdexcept>

// Registration for one user (oleaut32, Windows Vista and later); mingw's
// headers do not declare these two, its import library has them.
extern "C" HRESULT WINAPI RegisterTypeLibForUser(ITypeLib* library, OLECHAR* path, OLECHAR* helpFolder);
extern "C" HRESULT WINAPI UnRegisterTypeLibForUser(REFGUID libid, WORD major, WORD minor, LCID lcid, SYSKIND kind);

namespace quarvel::com {
namespace {

// Our UTF-16 conversions, on the system's wide characters.
std::wstring Wide(const std::string& utf8) {
  // wchar_t has 16 bits on Windows, so the UTF-16 units can be copied one by one, surrogate pairs
  // included.
  const std::u16string text = Utf8ToUtf16(utf8);
  return std::wstring(text.begin(), text.end());
}

std::string Utf8(const std::wstring& text) {
  return Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

// A key path "ROOT\sub\key" as the root's handle and the rest.
bool Split(const std::string& key, HKEY& root, std::wstring& sub) {
  // The quoted names are the path prefixes callers use; the bare names are the system's handle
  // macros. windows.h is included after registry.h, so the macros hide the string constant
  // HKEY_CLASSES_ROOT in this file, while ClassesRoot was compiled before them and still returns
  // text.
  static const struct {
    const char* name;
    HKEY handle;
  } kRoots[] = {{"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
                {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE}};
  const size_t slash = key.find('\\');
  // Without a backslash, slash is npos and substr takes the whole key: "HKEY_CLASSES_ROOT" alone
  // gives the root and an empty sub. On failure root and sub are left unset, so callers must test
  // the result first.
  const std::string first = key.substr(0, slash);
  for (const auto& r : kRoots) {
    if (_stricmp(first.c_str(), r.name) == 0) {
      root = r.handle;
      sub = slash == std::string::npos ? std::wstring() : Wide(key.substr(slash + 1));
      return true;
    }
  }
  return false;
}

}  // namespace

// The system decides where its registry lives, so the path is ignored and RegistryPath is empty.
void SetRegistryPath(const std::string&) {}
std::string RegistryPath() { return {}; }

// There is nothing to load: the methods below go to the system registry on each call, so two
// stores see the same data at once.
RegistryStore RegistryStore::Open() { return RegistryStore(); }

std::optional<std::string> RegistryStore::GetValue(const std::string& key, const std::string& name) const {
  HKEY root;
  std::wstring sub;
  if (!Split(key, root, sub)) return std::nullopt;
  const std::wstring value = Wide(name);
  ::DWORD bytes = 0;
  // The first call only asks for the size in bytes. An empty name is passed as null, which means
  // the key's default value. The type filter makes a value that holds a number, for example, come
  // back as nullopt.
  if (::RegGetValueW(root, sub.c_str(), value.empty() ? nullptr : value.c_str(), RRF_RT_REG_SZ, nullptr, nullptr,
                     &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  // One spare character is added to the reported size. For "ab" the system reports 6 bytes with
  // the null, so the buffer gets 4 characters and 8 bytes are offered. If the value has outgrown
  // that by the second call, the call fails and the result is nullopt.
  std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = ::DWORD(text.size() * sizeof(wchar_t));
  if (::RegGetValueW(root, sub.c_str(), value.empty() ? nullptr : value.c_str(), RRF_RT_REG_SZ, nullptr, text.data(),
                     &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  // Cuts the text at its first null, which drops the terminator and the spare characters.
  text.resize(wcsnlen(text.c_str(), text.size()));
  return Utf8(text);
}

void RegistryStore::SetValue(const std::string& key, const std::string& name, const std::string& value) {
  HKEY root;
  std::wstring sub;
  // Save has nothing to report here, so a failed write surfaces as an exception from this method,
  // unlike in the text file store.
  if (!Split(key, root, sub)) throw std::runtime_error("unknown registry root in " + key);
  HKEY handle = nullptr;
  // Opens the key if it exists; otherwise it is created along with its missing parents.
  LONG status = ::RegCreateKeyExW(root, sub.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr);
  if (status == ERROR_SUCCESS) {
    const std::wstring valueName = Wide(name), text = Wide(value);
    // The size of a REG_SZ value is given in bytes and includes the terminating null, hence the +
    // 1.
    status = ::RegSetValueExW(handle, valueName.empty() ? nullptr : valueName.c_str(), 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(text.c_str()), DWORD((text.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(handle);
  }
  if (status != ERROR_SUCCESS) throw std::runtime_error("cannot write the registry key " + key);
}

bool RegistryStore::KeyExists(const std::string& key) const {
  HKEY root;
  std::wstring sub;
  if (!Split(key, root, sub)) return false;
  HKEY handle = nullptr;
  // A failed open counts as absent whatever its cause, including denied access.
  if (::RegOpenKeyExW(root, sub.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  ::RegCloseKey(handle);
  return true;
}

bool RegistryStore::DeleteKey(const std::string& key) {
  HKEY root;
  std::wstring sub;
  // A path that names only a root is refused before the system is asked. RegDeleteKeyW itself
  // fails for a key that still has subkeys.
  if (!Split(key, root, sub) || sub.empty()) return false;
  return ::RegDeleteKeyW(root, sub.c_str()) == ERROR_SUCCESS;
}

// The system registry is not listed whole.
std::vector<std::string> RegistryStore::Keys() const { return {}; }

HRESULT RegistryStore::Save() const { return S_OK; }

HRESULT RegisterTypeLib(const TypeLibDesc&, const std::string& fullPath, bool perUser) {
  const std::wstring path = Wide(fullPath);
  ::ITypeLib* library = nullptr;
  // For every user, loading with REGKIND_REGISTER already does the registration. For one user the
  // library is only loaded here and registered in the next step.
  HRESULT hr = ::LoadTypeLibEx(path.c_str(), perUser ? REGKIND_NONE : REGKIND_REGISTER, &library);
  if (hr >= 0 && perUser) {
    // "C:\app\x.dll" gives "C:\app". A path without a separator gives an empty folder, which is
    // passed on as null.
    std::wstring folder = path.substr(0, path.find_last_of(L"\\/") == std::wstring::npos ? 0 : path.find_last_of(L"\\/"));
    hr = ::RegisterTypeLibForUser(library, const_cast<wchar_t*>(path.c_str()),
                                  folder.empty() ? nullptr : folder.data());
  }
  // The loaded library is released on failure of the per-user step too; library stays null when
  // loading failed.
  if (library) library->Release();
  return hr;
}

HRESULT UnRegisterTypeLib(const TypeLibDesc& lib, bool perUser) {
  // Both GUID types consist of a 32-bit, two 16-bit and eight 8-bit fields in the same order, so
  // the id can be viewed as the system's type without a copy.
  const ::GUID& libid = reinterpret_cast<const ::GUID&>(lib.libid);
  const HRESULT hr = perUser ? ::UnRegisterTypeLibForUser(libid, WORD(lib.major), WORD(lib.minor), LOCALE_NEUTRAL, SYS_WIN32)
                             : ::UnRegisterTypeLib(libid, WORD(lib.major), WORD(lib.minor), LOCALE_NEUTRAL, SYS_WIN32);
  // Not registered is the state asked for.
  return hr == TYPE_E_LIBNOTREGISTERED ? S_OK : hr;
}

}  // namespace quarvel::com
