// Just enough JSON writing for quarvel's output.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace quarvel::cli {

struct JsonValue {
  std::string text;  // already encoded
};

JsonValue JsonString(const std::string& utf8);
JsonValue JsonNumber(long long v);

// Writes "[", objects separated by commas, and "]" on Close (or "[]").
class JsonArrayWriter {
 public:
  explicit JsonArrayWriter(std::ostream& out) : out_(out) {}
  void Object(const std::vector<std::pair<std::string, JsonValue>>& members);
  void Close();

 private:
  std::ostream& out_;
  bool first_ = true;
};

}  // namespace quarvel::cli
