/*
 * Puts a page number into a file name pattern, either in place of each placeholder or, when there
 * is none, inside the last path component.
 */
#include "render/driver_names.h"

namespace quarvel::render {

namespace {

std::u16string Decimal(int32_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

std::u16string PageFileName(std::u16string_view pattern, int32_t page) {
  static constexpr std::u16string_view kPlaceholder = u"%p";
  const std::u16string number = Decimal(page);
  std::u16string name;
  if (pattern.find(kPlaceholder) != std::u16string_view::npos) {
    size_t from = 0;
    // The search runs over the pattern and not the result, so inserted digits are not scanned
    // again: "a%p_%p" for page 12 gives "a12_12".
    for (size_t at = pattern.find(kPlaceholder); at != std::u16string_view::npos;
         from = at + kPlaceholder.size(), at = pattern.find(kPlaceholder, from)) {
      name.append(pattern.substr(from, at - from));
      name += number;
    }
    name.append(pattern.substr(from));
    return name;
  }
  const size_t separator = pattern.find_last_of(u"\\:/");
  const size_t componentStart = separator == std::u16string_view::npos ? 0 : separator + 1;
  const size_t dot = pattern.rfind(u'.');
  name = pattern;
  // A dot before componentStart belongs to a folder: "a.b/out" has its dot at 1 and componentStart
  // at 4, so page 3 gives "a.b/out3".
  if (dot == std::u16string_view::npos || dot < componentStart) {
    name += number;
  } else {
    name.insert(dot, number);
  }
  return name;
}

}  // namespace quarvel::render
