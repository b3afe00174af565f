/*
 * Converts a TimeRecord's broken-down local time to and from UTC file times through the platform's
 * local-time and system-time conversions, and packs it into DOS date and time. FromFileTime works
 * out the day of the year and the sub-second ticks itself. Equals compares the fields, while
 * IsNewer compares the UTC values, in which a record with no time set counts as 0.
 */
#include "support/time_record.h"

#include "platform/platform.h"

namespace vnk {

namespace {

const int kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

}  // namespace

// Gregorian rule: 2000 is a leap year, 1900 is not.
bool IsLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

void TimeRecord::FromFileTime(uint64_t utc) {
  uint64_t local;
  platform::SystemTime broken;
  // If either conversion fails, the record is left unchanged.
  if (!platform::FileTimeToLocal(utc, &local) || !platform::FileTimeToSystemTime(local, &broken)) return;
  year = broken.year;
  month = broken.month;
  day = broken.day;
  hour = broken.hour;
  minute = broken.minute;
  second = broken.second;
  weekday = broken.weekday;
  // Worked example for 1 March 2024: 0 + 31 + 28 = 59, plus 1 for the leap year, giving 60.
  yearDay = day - 1;
  // The bound m <= 12 keeps the index inside kMonthLengths even for an out-of-range month.
  for (int m = 1; m < month && m <= 12; m++) yearDay += kMonthLengths[m - 1];
  if (month > 2 && IsLeapYear(year)) yearDay++;
  // The sub-second part is what the whole-second time leaves over.
  broken.milliseconds = 0;
  uint64_t whole;
  if (platform::SystemTimeToFileTime(broken, &whole)) ticks = static_cast<int32_t>(static_cast<uint32_t>(local - whole));
}

bool TimeRecord::ToFileTime(uint64_t* utc) const {
  platform::SystemTime broken = {year, month, 0, day, hour, minute, second, 0};
  uint64_t local;
  if (!platform::SystemTimeToFileTime(broken, &local)) return false;
  // The sub-second part comes from ticks, added to the whole-second time.
  local += static_cast<uint64_t>(static_cast<int64_t>(ticks));
  return platform::LocalToFileTime(local, utc);
}

uint64_t TimeRecord::ToFileTimeValue() const {
  uint64_t value = 0;
  // An unset record, or one the platform refuses, gives 0.
  if (year != 0) ToFileTime(&value);
  return value;
}

uint32_t TimeRecord::AsDosTime() const {
  // Seconds are stored halved, so 45 becomes 22 and reads back as 44. The year is stored as an
  // offset from 1980.
  return static_cast<uint32_t>(second / 2) | static_cast<uint32_t>(minute) << 5 | static_cast<uint32_t>(hour) << 11 |
         static_cast<uint32_t>(day) << 16 | static_cast<uint32_t>(month) << 21 |
         static_cast<uint32_t>(year - 1980) << 25;
}

void TimeRecord::FromDosTime(uint32_t value) {
  // Only even seconds come back, and the sub-second part is cleared.
  second = static_cast<int32_t>(value & 0x1F) * 2;
  minute = static_cast<int32_t>(value >> 5 & 0x3F);
  hour = static_cast<int32_t>(value >> 11 & 0x1F);
  day = static_cast<int32_t>(value >> 16 & 0x1F);
  month = static_cast<int32_t>(value >> 21 & 0x0F);
  year = static_cast<int32_t>(value >> 25) + 1980;
  ticks = 0;
}

bool Equals(const TimeRecord& a, const TimeRecord& b) {
  // weekday and yearDay are not compared.
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
         a.second == b.second && a.ticks == b.ticks;
}

// Any set time counts as newer than an unset one, because an unset record gives 0.
bool IsNewer(const TimeRecord& a, const TimeRecord& b) { return a.ToFileTimeValue() > b.ToFileTimeValue(); }

bool IsNewerOrEqual(const TimeRecord& a, const TimeRecord& b) { return IsNewer(a, b) || Equals(a, b); }

}  // namespace vnk
