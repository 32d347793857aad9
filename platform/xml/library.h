// Internal helpers shared by the files of the XML layer.
#pragma once

#include <string>
#include <string_view>

#include "platform/xml/functions.h"

namespace quarvel::xml::detail {

inline const xmlChar* X(const std::string& s) {
  return reinterpret_cast<const xmlChar*>(s.c_str());
}
inline std::string S(const xmlChar* s) {
  return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

// The namespace that uri has under a prefix in scope at node and that no
// nearer declaration of the same prefix hides; nullptr when there is none.
xmlNs* FindPrefixedNamespace(xmlNode* node, std::string_view uri);

}  // namespace quarvel::xml::detail
