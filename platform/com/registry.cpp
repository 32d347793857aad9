/*
 * Keeps registry keys and their string values in memory and stores them as one text file, and
 * records type libraries in that store. A RegistryStore is a snapshot: Open reads the file,
 * SetValue and DeleteKey change only the maps, and nothing reaches the disk until Save. Lookups go
 * through lower-cased paths and names, while the original spellings are kept beside them for
 * writing. RegisterTypeLib and UnRegisterTypeLib follow the order Open, change, Save, and return
 * the result of Save.
 */
#include "platform/com/registry.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace quarvel::com {
namespace {

// Guards g_pathOverride only; a RegistryStore has no lock of its own.
std::mutex g_pathMutex;
std::string g_pathOverride;

std::string Lower(std::string s) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which
  // bytes of UTF-8 text would give where char is signed.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Values are written quoted; backslash and quote are escaped.
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out.push_back('\\');
    // Open reads line by line, so a raw newline would break the value in two. It is written as a
    // backslash and an n; a real backslash is doubled, so a value holding a backslash followed by
    // n comes out as two backslashes and n and is read back unchanged.
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

// Reads a quoted text starting at s[i]; returns the position after it.
size_t Unquote(const std::string& s, size_t i, std::string& out) {
  out.clear();
  if (i >= s.size() || s[i] != '"') return std::string::npos;
  for (++i; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      ++i;
      out.push_back(s[i] == 'n' ? '\n' : s[i]);
    } else if (s[i] == '"') {
      return i + 1;
    } else {
      out.push_back(s[i]);
    }
  }
  // No closing quote was found. The caller must drop the line, although out already holds the text
  // read so far.
  return std::string::npos;
}

}  // namespace

void SetRegistryPath(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_pathMutex);
  g_pathOverride = path;
}

std::string RegistryPath() {
  {
    std::lock_guard<std::mutex> lock(g_pathMutex);
    if (!g_pathOverride.empty()) return g_pathOverride;
  }
  // A variable that is set but empty counts as unset, here and below.
  if (const char* env = std::getenv("QUARVEL_REGISTRY"); env && *env) return env;
  std::string base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::string(home) + "/.config";
  } else {
    base = "/tmp";
  }
  return base + "/quarvel/registry.reg";
}

RegistryStore RegistryStore::Open() {
  RegistryStore store;
  // The path is fixed now, so a later SetRegistryPath does not change where this store is saved.
  store.path_ = RegistryPath();
  std::ifstream in(store.path_);
  std::string line;
  Key* current = nullptr;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      std::string k = line.substr(1, line.size() - 2);
      // A std::map does not move its elements on insertion, so current stays valid while more keys
      // are added. A repeated header continues the same key, with the later spelling.
      Key& key = store.keys_[Lower(k)];
      key.spelling = k;
      current = &key;
    } else if (current && !line.empty()) {
      std::string name, value;
      size_t eq;
      if (line[0] == '@') {
        eq = 1;
      } else {
        eq = Unquote(line, 0, name);
        // A line that starts with neither @ nor a quote ends up here and is skipped, which is how
        // the leading ; comment is passed over.
        if (eq == std::string::npos) continue;
      }
      if (eq >= line.size() || line[eq] != '=') continue;
      if (Unquote(line, eq + 1, value) == std::string::npos) continue;
      // When a name is repeated within a key, the last value wins.
      current->values[Lower(name)] = value;
      current->nameSpelling[Lower(name)] = name;
    }
  }
  return store;
}

std::optional<std::string> RegistryStore::GetValue(const std::string& key, const std::string& name) const {
  auto k = keys_.find(Lower(key));
  if (k == keys_.end()) return std::nullopt;
  auto v = k->second.values.find(Lower(name));
  if (v == k->second.values.end()) return std::nullopt;
  return v->second;
}

void RegistryStore::SetValue(const std::string& key, const std::string& name, const std::string& value) {
  // Creating a key creates its parents, as the platform's registry does.
  size_t pos = 0;
  // For "A\B\C" this adds "A" and "A\B" before the key itself. A parent that already exists keeps
  // its spelling and its values.
  while ((pos = key.find('\\', pos + 1)) != std::string::npos) {
    std::string parent = key.substr(0, pos);
    Key& p = keys_[Lower(parent)];
    if (p.spelling.empty()) p.spelling = parent;
  }
  Key& k = keys_[Lower(key)];
  if (k.spelling.empty()) k.spelling = key;
  k.values[Lower(name)] = value;
  k.nameSpelling[Lower(name)] = name;
}

bool RegistryStore::KeyExists(const std::string& key) const { return keys_.count(Lower(key)) != 0; }

bool RegistryStore::DeleteKey(const std::string& key) {
  std::string lk = Lower(key);
  auto it = keys_.find(lk);
  if (it == keys_.end()) return false;
  std::string prefix = lk + "\\";
  auto next = std::next(it);
  if (next != keys_.end() && next->first.compare(0, prefix.size(), prefix) == 0) return false;
  keys_.erase(it);
  return true;
}

std::vector<std::string> RegistryStore::Keys() const {
  std::vector<std::string> out;
  for (const auto& [_, k] : keys_) out.push_back(k.spelling);
  return out;
}

HRESULT RegistryStore::Save() const {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target(path_);
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  std::ostringstream out;
  out << "; quarvel registry store\n";
  // Keys are written in the order of their lower-case paths. One without values still gets its
  // header line, so KeyExists finds it after a reload.
  for (const auto& [_, k] : keys_) {
    // Keys that only exist as parents of others are implied; keep them
    // when they hold values.
    out << "\n[" << k.spelling << "]\n";
    for (const auto& [lname, value] : k.values) {
      const std::string& name = k.nameSpelling.at(lname);
      if (name.empty()) out << "@=" << Quote(value) << "\n";
      else out << Quote(name) << "=" << Quote(value) << "\n";
    }
  }
  // The temporary file lies beside the target because a rename replaces a file in one step only
  // within one file system. The process id keeps two processes from writing the same temporary
  // file.
  std::string tmp = path_ + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) return REGDB_E_WRITEREGDB;
    f << out.str();
    // Buffered output may fail only when it is flushed, for example on a full disk, so the stream
    // is tested again before the old file is replaced.
    f.flush();
    if (!f) {
      fs::remove(tmp, ec);
      return REGDB_E_WRITEREGDB;
    }
  }
  // The inner block has closed the stream by now. rename resets ec, so an error left over from
  // create_directories does not count here; a missing directory has already shown itself when the
  // temporary file could not be opened.
  fs::rename(tmp, target, ec);
  if (ec) {
    fs::remove(tmp, ec);
    return REGDB_E_WRITEREGDB;
  }
  return S_OK;
}

namespace {
// Written for each interface of a library, whatever its flags.
const char* kDispatchProxyStub = "{00020424-0000-0000-C000-000000000046}";
std::string LibKey(const TypeLibDesc& lib, bool perUser) {
  return std::string(ClassesRoot(perUser)) + "\\TypeLib\\" + GuidToString(lib.libid) + "\\" +
         std::to_string(lib.major) + "." + std::to_string(lib.minor);
}
}  // namespace

HRESULT RegisterTypeLib(const TypeLibDesc& lib, const std::string& fullPath, bool perUser) {
  RegistryStore store = RegistryStore::Open();
  std::string key = LibKey(lib, perUser);
  store.SetValue(key, "", lib.help);
  store.SetValue(key + "\\0\\linux64", "", fullPath);
  store.SetValue(key + "\\FLAGS", "", "0");
  // The help directory is the folder of the library file: "/opt/app/x.so" gives "/opt/app".
  store.SetValue(key + "\\HELPDIR", "", std::filesystem::path(fullPath).parent_path().string());
  for (const auto& i : lib.interfaces) {
    std::string ik = std::string(ClassesRoot(perUser)) + "\\Interface\\" + GuidToString(i.iid);
    store.SetValue(ik, "", i.name);
    store.SetValue(ik + "\\ProxyStubClsid32", "", kDispatchProxyStub);
    store.SetValue(ik + "\\TypeLib", "", GuidToString(lib.libid));
    store.SetValue(ik + "\\TypeLib", "Version", std::to_string(lib.major) + "." + std::to_string(lib.minor));
  }
  // There is one Save for the whole registration, so if it fails the file on disk stays as it was.
  return store.Save();
}

HRESULT UnRegisterTypeLib(const TypeLibDesc& lib, bool perUser) {
  RegistryStore store = RegistryStore::Open();
  std::string key = LibKey(lib, perUser);
  // Children come before their parents, since DeleteKey refuses "\0" while "\0\linux64" exists.
  // "\0" has to be listed because SetValue created it as a parent. Results are ignored, so keys
  // that are already gone do no harm.
  for (const char* sub : {"\\0\\linux64", "\\0", "\\FLAGS", "\\HELPDIR", ""}) store.DeleteKey(key + sub);
  std::string libRoot = std::string(ClassesRoot(perUser)) + "\\TypeLib\\" + GuidToString(lib.libid);
  // If another version such as 1.1 is still registered below it, DeleteKey returns false and the
  // library's root key stays.
  store.DeleteKey(libRoot);
  for (const auto& i : lib.interfaces) {
    std::string ik = std::string(ClassesRoot(perUser)) + "\\Interface\\" + GuidToString(i.iid);
    store.DeleteKey(ik + "\\ProxyStubClsid32");
    store.DeleteKey(ik + "\\TypeLib");
    store.DeleteKey(ik);
  }
  return store.Save();
}

}  // namespace quarvel::com
