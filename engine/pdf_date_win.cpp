#include <ctime>

#include "engine/pdf_date.h"

namespace quarvel::engine {

bool LocalTimeOf(std::time_t when, std::tm& local, long& minutesEast) {
  if (::localtime_s(&local, &when) != 0) return false;
  // The local fields read as UTC, less the instant itself, are the offset,
  // daylight saving included.
  std::tm fields = local;
  const std::time_t asUtc = ::_mkgmtime(&fields);
  if (asUtc == std::time_t(-1)) return false;
  minutesEast = static_cast<long>((asUtc - when) / 60);
  return true;
}

}  // namespace quarvel::engine
