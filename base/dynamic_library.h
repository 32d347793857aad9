// Libraries opened with the dynamic loader at their first use, and the
// tables of functions resolved from them. A process that never calls into
// a library never maps it, nor the libraries it pulls in. On Windows the
// libraries are linked in statically and a table holds the functions' own
// addresses; only the load-once part below is used there.
#pragma once

#include <stdexcept>
#include <string>

#ifndef _WIN32
#include <dlfcn.h>
#endif

namespace quarvel::dynamic {

#ifndef _WIN32
// An open library file; closed again on destruction unless kept.
class LibraryFile {
 public:
  LibraryFile() = default;
  LibraryFile(const LibraryFile&) = delete;
  LibraryFile& operator=(const LibraryFile&) = delete;
  ~LibraryFile() {
    if (handle_ != nullptr) dlclose(handle_);
  }

  // Opens file (a name the loader searches for, or a path); false with the
  // loader's reason in error.
  bool Open(const char* file, std::string& error) {
    file_ = file != nullptr ? file : "";
    handle_ = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (handle_ != nullptr) return true;
    const char* reason = dlerror();
    error = reason != nullptr ? reason : file_ + ": cannot be opened";
    return false;
  }

  // Sets pointer to the library's function name; false with the loader's
  // reason in error when the library lacks it.
  template <typename Pointer>
  bool Resolve(Pointer& pointer, const char* name, std::string& error) {
    dlerror();
    void* address = dlsym(handle_, name);
    if (address == nullptr) {
      const char* reason = dlerror();
      error = reason != nullptr ? reason : file_ + ": no function " + name;
      return false;
    }
    pointer = reinterpret_cast<Pointer>(address);
    return true;
  }

  // Leaves the library open for the life of the process: the resolved
  // functions stay valid.
  void Keep() { handle_ = nullptr; }

 private:
  void* handle_ = nullptr;
  std::string file_;
};

// For a table's list of names: resolves each member of `loaded` from
// `library`, returning false from the enclosing function on the first miss.
#define QUARVEL_DYNAMIC_RESOLVE(name) \
  if (!library.Resolve(loaded.name, #name, error)) return false;

// Fills table from file through ResolveAll, which resolves every function
// of the table's list; the library then stays open for the life of the
// process. False, with the loader's reason, when the file cannot be opened
// or lacks a function; table is then left as it was.
template <typename Table, bool (*ResolveAll)(LibraryFile&, Table&, std::string&)>
bool LoadTable(const char* file, Table& table, std::string& error) {
  LibraryFile library;
  if (!library.Open(file, error)) return false;
  Table loaded;
  if (!ResolveAll(library, loaded, error)) return false;
  library.Keep();
  table = loaded;
  return true;
}
#endif

// For a table's list of names: a member of the function's own type.
#define QUARVEL_DYNAMIC_POINTER(name) decltype(&::name) name = nullptr;

// For a table's list of names: the statically linked function's address.
#define QUARVEL_DYNAMIC_ADDRESS(name) table.name = &::name;

// What loading a table gave: the table, or why it could not be filled.
template <typename Table>
struct LoadedTable {
  Table table;
  std::string error;
  bool ok = false;
};

// The table of the library `what` names, filled by Load from file at the
// first call and kept for the process; thread-safe. Later calls give the
// same outcome without trying again.
template <typename Table, bool (*Load)(const char*, Table&, std::string&)>
const LoadedTable<Table>& LoadOnce(const char* file, const char* what) {
  static const LoadedTable<Table> loaded = [&] {
    LoadedTable<Table> result;
    result.ok = Load(file, result.table, result.error);
    if (!result.ok) result.error = std::string("the ") + what + " cannot be loaded: " + result.error;
    return result;
  }();
  return loaded;
}

// The table, or a std::runtime_error that says why the library cannot be
// used: drawing code lets it reach the page's error text.
template <typename Table, bool (*Load)(const char*, Table&, std::string&)>
const Table& RequireTable(const char* file, const char* what) {
  const LoadedTable<Table>& loaded = LoadOnce<Table, Load>(file, what);
  if (!loaded.ok) throw std::runtime_error(loaded.error);
  return loaded.table;
}

// Whether a probe of file would fill the table: empty when it would, else
// the loader's reason. For checks of candidate files; loads nothing for the
// process.
template <typename Table, bool (*Load)(const char*, Table&, std::string&)>
std::string Probe(const char* file) {
  Table table;
  std::string error;
  return Load(file, table, error) ? std::string() : error;
}

}  // namespace quarvel::dynamic

// What a library's table header declares, after its function list LIST:
// - Table, with a member of each function's own type;
// - LoadName(file, table, error): fills table from the library file (a
//   name the dynamic loader searches for, or a path); false with the
//   loader's reason in error when the file cannot be opened or lacks one
//   of the functions. Windows ignores file;
// - RequireName(): the process's table, loaded at the first call
//   (thread-safe); throws std::runtime_error with the reason when the
//   library cannot be loaded;
// - Name(): the same for the calls, which are many: once loaded, only the
//   check of a flag before each call (the cost the linker's own stubs had);
// - ProbeName(file): empty when file would fill the table, else the
//   reason it would not.
#define QUARVEL_DYNAMIC_TABLE_DECLARATIONS(Name, Table, LIST) \
  struct Table {                                               \
    LIST(QUARVEL_DYNAMIC_POINTER)                              \
  };                                                           \
  bool Load##Name(const char* file, Table& table, std::string& error); \
  const Table& Require##Name();                                \
  inline const Table& Name() {                                 \
    static const Table& table = Require##Name();               \
    return table;                                              \
  }                                                            \
  std::string Probe##Name(const char* file);

// The definitions of LoadName, RequireName and ProbeName declared above,
// in the library's own source file; WHAT names the library in errors. On
// Linux the library is opened from FILE; on Windows it is linked in and
// the table holds the functions' own addresses.
#ifndef _WIN32
#define QUARVEL_DYNAMIC_TABLE(Name, Table, LIST, FILE, WHAT)                                       \
  namespace {                                                                                     \
  bool Resolve##Name(::quarvel::dynamic::LibraryFile& library, Table& loaded, std::string& error) { \
    LIST(QUARVEL_DYNAMIC_RESOLVE)                                                                 \
    return true;                                                                                  \
  }                                                                                               \
  }                                                                                               \
  bool Load##Name(const char* file, Table& table, std::string& error) {                            \
    return ::quarvel::dynamic::LoadTable<Table, &Resolve##Name>(file, table, error);               \
  }                                                                                               \
  const Table& Require##Name() { return ::quarvel::dynamic::RequireTable<Table, &Load##Name>(FILE, WHAT); } \
  std::string Probe##Name(const char* file) { return ::quarvel::dynamic::Probe<Table, &Load##Name>(file); }
#else
#define QUARVEL_DYNAMIC_TABLE(Name, Table, LIST, FILE, WHAT)                                       \
  bool Load##Name(const char*, Table& table, std::string&) {                                      \
    LIST(QUARVEL_DYNAMIC_ADDRESS)                                                                 \
    return true;                                                                                  \
  }                                                                                               \
  const Table& Require##Name() { return ::quarvel::dynamic::RequireTable<Table, &Load##Name>(nullptr, WHAT); } \
  std::string Probe##Name(const char* file) { return ::quarvel::dynamic::Probe<Table, &Load##Name>(file); }
#endif
