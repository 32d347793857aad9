// The table from the statically linked library: the functions' own
// addresses.
#include "platform/xml/functions.h"

namespace quarvel::xml::detail {

bool LoadFunctions(const char*, Functions& table, std::string&) {
#define QUARVEL_XML_ADDRESS(name) table.name = &::name;
  QUARVEL_XML_FUNCTIONS(QUARVEL_XML_ADDRESS)
#undef QUARVEL_XML_ADDRESS
  return true;
}

}  // namespace quarvel::xml::detail
