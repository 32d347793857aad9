/*
 * Builds a PDF date from the local fields and zone offset that LocalTimeOf supplies, with the
 * offset appended as a suffix.
 */
#include "engine/pdf_date.h"

#include <cstdio>
#include <cstdlib>

namespace quarvel::engine {

std::string PdfZoneSuffix(long minutesEast) {
  if (minutesEast == 0) return "Z";
  char buf[16];
  long a = std::labs(minutesEast);
  // For -330, 330 / 60 is 5 and 330 % 60 is 30, giving -05'30'.
  std::snprintf(buf, sizeof buf, "%c%02ld'%02ld'", minutesEast > 0 ? '+' : '-', a / 60 % 100, a % 60);
  return buf;
}

std::string PdfDate(std::time_t when) {
  std::tm local{};
  long minutesEast = 0;
  // Without a local time the result is the epoch in UTC, still a well-formed date.
  if (!LocalTimeOf(when, local, minutesEast)) return "D:19700101000000Z";
  char buf[80];
  std::snprintf(buf, sizeof buf, "D:%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return buf + PdfZoneSuffix(minutesEast);
}

std::string PdfDateNow() { return PdfDate(std::time(nullptr)); }

}  // namespace quarvel::engine
