// POSIX backend: FILETIME values (100 ns since 1601-01-01 UTC), broken-down
// times, and local time as Windows computes it: shifted by the time zone's
// current bias, whatever the date converted.
#include <time.h>

#include "platform/platform.h"

namespace vnk::platform {

namespace {

// One day in 100 ns ticks: 86,400 seconds times 10,000,000 ticks each.
constexpr uint64_t kTicksPerDay = 864000000000ULL;
constexpr int64_t kTicksPerSecond = 10000000;

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
constexpr int64_t DaysFromCivil(int64_t y, int m, int d) {
  // January and February count as the end of the previous year, so a leap day is the last day of
  // its year; the era division rounds down for negative years. Trace for 1970-01-01: y 1969, era
  // 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil on the same March-based year: z 0 comes back as 1970, 1, 1. The era
// division rounds down, so negative day counts come out right too.
void CivilFromDays(int64_t z, int* year, int* month, int* day) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  *day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *year = static_cast<int>(yoe + era * 400 + (*month <= 2));
}

// Day number of the FILETIME origin: y 1600, era 4, yoe 0, doy 306, so 584388 + 306 - 719468 =
// -134774.
constexpr int64_t kDays1601 = DaysFromCivil(1601, 1, 1);

// tm_gmtoff is seconds east of UTC, so UTC+2 gives 2 * 3600 * 10,000,000 = 72,000,000,000 ticks.
// It is read at the moment of the call, and is 0 when localtime_r fails.
int64_t CurrentBias() {
  time_t now = time(nullptr);
  tm local;
  if (!localtime_r(&now, &local)) return 0;
  return static_cast<int64_t>(local.tm_gmtoff) * kTicksPerSecond;
}

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

// A value with the top bit set, or a result before 1601, is refused rather than wrapped.
bool FileTimeToLocal(uint64_t utc, uint64_t* local) {
  int64_t value = static_cast<int64_t>(utc) + CurrentBias();
  if (static_cast<int64_t>(utc) < 0 || value < 0) return false;
  *local = static_cast<uint64_t>(value);
  return true;
}

bool LocalToFileTime(uint64_t local, uint64_t* utc) {
  int64_t value = static_cast<int64_t>(local) - CurrentBias();
  if (static_cast<int64_t>(local) < 0 || value < 0) return false;
  *utc = static_cast<uint64_t>(value);
  return true;
}

// days counts from 1601 and is shifted onto the 1970 base that CivilFromDays expects; rest is the
// tick count within that day.
bool FileTimeToSystemTime(uint64_t fileTime, SystemTime* time) {
  if (fileTime >= 0x8000000000000000ULL) return false;
  int64_t days = static_cast<int64_t>(fileTime / kTicksPerDay);
  uint64_t rest = fileTime % kTicksPerDay;
  CivilFromDays(days + kDays1601, &time->year, &time->month, &time->day);
  time->weekday = static_cast<int>((days + 1) % 7);  // 1601-01-01 was a Monday
  time->hour = static_cast<int>(rest / (3600ULL * kTicksPerSecond));
  time->minute = static_cast<int>(rest / (60ULL * kTicksPerSecond) % 60);
  time->second = static_cast<int>(rest / kTicksPerSecond % 60);
  time->milliseconds = static_cast<int>(rest / 10000 % 1000);
  return true;
}

// The weekday field is not read. Example: 1601-01-02 00:00:00.000 gives days 1 and 864,000,000,000
// ticks.
bool SystemTimeToFileTime(const SystemTime& time, uint64_t* fileTime) {
  static const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (time.year < 1601 || time.year > 30827 || time.month < 1 || time.month > 12 || time.day < 1 ||
      time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59 || time.second < 0 ||
      time.second > 59 || time.milliseconds < 0 || time.milliseconds > 999) {
    return false;
  }
  // February gains a day in leap years: 2000 and 2024 are leap years, 1900 is not.
  int monthDays = kMonthDays[time.month - 1] + (time.month == 2 && IsLeap(time.year));
  if (time.day > monthDays) return false;
  int64_t days = DaysFromCivil(time.year, time.month, time.day) - kDays1601;
  *fileTime = static_cast<uint64_t>(days) * kTicksPerDay +
              static_cast<uint64_t>((time.hour * 3600 + time.minute * 60 + time.second)) * kTicksPerSecond +
              static_cast<uint64_t>(time.milliseconds) * 10000;
  return true;
}

}  // namespace vnk::platform
