/*
 * Builds new strings for output lines and file names, with no state kept between calls. Escaping
 * lengthens text, so shortening an already escaped line counts the escape's own characters and can
 * cut through one.
 */
#include "cli/text.h"

#include <cstdio>

namespace quarvel::cli {

std::string EscapeLine(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02X", c);
          out += buf;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  return out;
}

std::string Shorten(const std::string& s, size_t maxChars) {
  size_t chars = 0, cut = s.size();
  for (size_t i = 0; i < s.size(); ++i) {
    // Continuation bytes belong to the character before them.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    // Marks the lead byte of the first character over the limit; the loop runs on to count the
    // rest. For "añb" and a limit of 2, cut is 3 and one character is reported as cut.
    if (chars == maxChars) cut = i;
    ++chars;
  }
  if (chars <= maxChars) return s;
  return s.substr(0, cut) + "\xE2\x80\xA6[+" + std::to_string(chars - maxChars) + " chars]";
}

std::string PageFileName(const std::string& pattern, int page) {
  const std::string number = std::to_string(page);
  const std::string placeholder = "%p";
  if (pattern.find(placeholder) != std::string::npos) {
    std::string name;
    size_t from = 0;
    // The search runs over the pattern, not the growing name, so inserted digits are not scanned
    // again.
    for (size_t at = pattern.find(placeholder); at != std::string::npos;
         from = at + placeholder.size(), at = pattern.find(placeholder, from)) {
      name.append(pattern, from, at - from);
      name += number;
    }
    name.append(pattern, from, std::string::npos);
    return name;
  }
  // The renderer treats '\\' and ':' as separators too.
  const size_t separator = pattern.find_last_of("\\:/");
  const size_t componentStart = separator == std::string::npos ? 0 : separator + 1;
  const size_t dot = pattern.rfind('.');
  std::string name = pattern;
  // A dot before the last component belongs to a directory: in "out.d/page" it is at 3 and the
  // component starts at 6, so page 7 gives "out.d/page7".
  if (dot == std::string::npos || dot < componentStart) {
    name += number;
  } else {
    name.insert(dot, number);
  }
  return name;
}

}  // namespace quarvel::cli
