// Output file names of a page range: one file per page, named from the
// caller's pattern and the page number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarvel::render {

// Every "%p" (case-sensitive) becomes the page number in decimal. A
// pattern without one gets the number just before the extension of its
// last path component ("out.jpg" gives "out3.jpg"), or at the very end
// when that component has no dot. "\", ":" and "/" all end a path
// component, so a dot in a folder name is never taken for the extension.
std::u16string PageFileName(std::u16string_view pattern, int32_t page);

}  // namespace quarvel::render
