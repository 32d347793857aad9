// The table of libxml2: opened with the dynamic loader and kept open for
// the life of the process; on Windows the statically linked functions'
// own addresses.
#include "base/dynamic_library.h"
#include "platform/xml/functions.h"

namespace quarvel::xml::detail {

#ifndef _WIN32
namespace {

bool ResolveFunctions(dynamic::LibraryFile& library, Functions& loaded, std::string& error) {
  QUARVEL_XML_FUNCTIONS(QUARVEL_DYNAMIC_RESOLVE)
  return true;
}

}  // namespace

bool LoadFunctions(const char* file, Functions& table, std::string& error) {
  return dynamic::LoadTable<Functions, &ResolveFunctions>(file, table, error);
}
#else
bool LoadFunctions(const char*, Functions& table, std::string&) {
  QUARVEL_XML_FUNCTIONS(QUARVEL_DYNAMIC_ADDRESS)
  return true;
}
#endif

}  // namespace quarvel::xml::detail
