#include "pdf/syntax/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace quarvel::pdf {

void AppendPDFNumber(TBytes& out, double value, int places) {
  if (!std::isfinite(value)) {
    out += '0';
    return;
  }
  if (places < 0) places = 0;
  if (places > 30) places = 30;
  char buf[400];  // 309 integer digits, sign, point and up to 30 decimals
  // Whole numbers, the bulk of what PDF files hold, skip the decimal path.
  if (value == std::trunc(value) && std::fabs(value) < 1e15) {
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(value));
    out.append(buf, r.ptr);
    return;
  }
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, places);
  if (r.ec != std::errc{}) {
    out += '0';
    return;
  }
  char* end = r.ptr;
  if (places > 0) {
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
  }
  if (end - buf == 2 && buf[0] == '-' && buf[1] == '0') {
    out += '0';
    return;
  }
  out.append(buf, end);
}

TBytes FormatPDFNumber(double value, int places) {
  TBytes out;
  AppendPDFNumber(out, value, places);
  return out;
}

}  // namespace quarvel::pdf
