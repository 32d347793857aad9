// PDF date strings: "D:" + local yyyymmddhhmmss + the zone suffix ("Z",
// or +hh'mm' / -hh'mm'), from the machine's local time zone.
#pragma once

#include <ctime>
#include <string>

namespace quarvel::engine {

// The PDF date of a moment, in the local time zone of the process.
std::string PdfDate(std::time_t when);
std::string PdfDateNow();

// The zone suffix for an offset east of UTC, in minutes.
std::string PdfZoneSuffix(long minutesEast);

// The local time of when and its offset from UTC in minutes (daylight
// saving included when it is in effect); false when the system cannot say.
bool LocalTimeOf(std::time_t when, std::tm& local, long& minutesEast);

}  // namespace quarvel::engine
