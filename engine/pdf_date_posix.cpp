#include <ctime>

#include "engine/pdf_date.h"

namespace quarvel::engine {

bool LocalTimeOf(std::time_t when, std::tm& local, long& minutesEast) {
  if (!::localtime_r(&when, &local)) return false;
  // tm_gmtoff already includes daylight saving when it is in effect.
  minutesEast = local.tm_gmtoff / 60;
  return true;
}

}  // namespace quarvel::engine
