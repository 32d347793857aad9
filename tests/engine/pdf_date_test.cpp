/*
 * Checks that a UTC time is written as a PDF date in local time with its zone suffix, by switching
 * the process-wide TZ variable around each call.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/pdf_date.h"

namespace engine = quarvel::engine;

namespace {

// Runs a check with TZ set, restoring the old zone afterwards.
class ZoneScope {
 public:
  explicit ZoneScope(const char* tz) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    // Copied, because the setenv below may invalidate the pointer from getenv.
    if (had_) old_ = old;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~ZoneScope() {
    // An unset TZ is not the same as an empty one, so it is removed again.
    if (had_) ::setenv("TZ", old_.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

TEST(PdfDate, LocalTimeWithZoneSuffix) {
  // 2026-01-15 12:00:00 UTC, in winter everywhere below.
  const std::time_t t = 1768478400;
  // POSIX zone strings count hours west of UTC, so CET-1 is one hour ahead and prints +01'00'.
  struct Case {
    const char* tz;
    const char* date;
  } cases[] = {
      {"UTC0", "D:20260115120000Z"},
      {"CET-1", "D:20260115130000+01'00'"},
      {"<-0530>5:30", "D:20260115063000-05'30'"},
      {"<+0545>-5:45", "D:20260115174500+05'45'"},
  };
  for (const auto& c : cases) {
    ZoneScope zone(c.tz);
    EXPECT_EQ(engine::PdfDate(t), c.date) << c.tz;
  }
}

TEST(PdfDate, DaylightSavingCounts) {
  ZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
  EXPECT_EQ(engine::PdfDate(1784116800), "D:20260715140000+02'00'");  // 2026-07-15 12:00 UTC
}

}  // namespace
