// Resources compiled into the libraries.
#pragma once

#include <cstddef>
#include <string_view>

extern const unsigned char quarvel_typelib_text[];
extern const std::size_t quarvel_typelib_text_size;

namespace quarvel::resources {

// The automation server's type library, in its text form.
inline std::string_view TypeLibText() {
  return {reinterpret_cast<const char*>(quarvel_typelib_text), quarvel_typelib_text_size};
}

}  // namespace quarvel::resources
