// A registry store of our own, kept in one text file. Keys are paths
// separated by backslashes under a root ("HKEY_CLASSES_ROOT\\CLSID\\{...}"),
// matched without regard to case; each key holds named string values, the
// default value having the empty name. The file is rewritten whole through
// a temporary file and a rename, so a crash never leaves it half written.
//
// Its location: the path set by the host with SetRegistryPath, else the
// QUARVEL_REGISTRY environment variable, else
// $XDG_CONFIG_HOME/quarvel/registry.reg (~/.config/quarvel/registry.reg).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/hresult.h"
#include "platform/com/typelib.h"

namespace quarvel::com {

void SetRegistryPath(const std::string& path);  // "" restores the default
std::string RegistryPath();

inline constexpr const char* HKEY_CLASSES_ROOT = "HKEY_CLASSES_ROOT";
// Where the registration of one user only goes: the classes of the
// current user's hive.
inline constexpr const char* HKCU_CLASSES = "HKEY_CURRENT_USER\\Software\\Classes";

// The classes root of a registration for every user or for the current user.
inline const char* ClassesRoot(bool perUser) { return perUser ? HKCU_CLASSES : HKEY_CLASSES_ROOT; }

class RegistryStore {
 public:
  // Loads the store at RegistryPath(); a missing file is an empty store.
  static RegistryStore Open();

  std::optional<std::string> GetValue(const std::string& key, const std::string& name = "") const;
  void SetValue(const std::string& key, const std::string& name, const std::string& value);
  bool KeyExists(const std::string& key) const;
  // Removes a key that has no subkeys; false when it has some or is absent.
  bool DeleteKey(const std::string& key);
  std::vector<std::string> Keys() const;  // in their stored spelling
  // Writes the store back; an error result when the file cannot be written.
  HRESULT Save() const;

 private:
  struct Key {
    std::string spelling;
    std::map<std::string, std::string> values;  // by lower-case name
    std::map<std::string, std::string> nameSpelling;
  };
  std::string path_;
  std::map<std::string, Key> keys_;  // by lower-case path
};

// Writes and removes the registration of a type library: the library key
// with the file that holds it, and the interface keys; for every user, or
// (perUser) for the current user only.
HRESULT RegisterTypeLib(const TypeLibDesc& lib, const std::string& fullPath, bool perUser = false);
HRESULT UnRegisterTypeLib(const TypeLibDesc& lib, bool perUser = false);

}  // namespace quarvel::com
