/*
 * Turns strings and numbers into finished JSON text, which the array writer copies out as it
 * stands, so a value must be encoded before it reaches Object.
 */
#include "cli/json.h"

#include <cstdio>

namespace quarvel::cli {

JsonValue JsonString(const std::string& s) {
  std::string out = "\"";
  // Unsigned, so UTF-8 bytes from 0x80 up are not negative and stay out of the control range
  // tested below.
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
  return {out};
}

JsonValue JsonNumber(long long v) { return {std::to_string(v)}; }

void JsonArrayWriter::Object(const std::vector<std::pair<std::string, JsonValue>>& members) {
  // The bracket waits for the first object, so Close can still write an empty array.
  out_ << (first_ ? "[\n  {" : ",\n  {");
  first_ = false;
  bool firstMember = true;
  for (const auto& [k, v] : members) {
    out_ << (firstMember ? "" : ", ") << JsonString(k).text << ": " << v.text;
    firstMember = false;
  }
  out_ << "}";
}

void JsonArrayWriter::Close() { out_ << (first_ ? "[]\n" : "\n]\n"); }

}  // namespace quarvel::cli
