// Win32 backend: file times and their conversions.
#include <windows.h>

#include "platform/platform.h"

namespace vnk::platform {

namespace {

// Splits the 64-bit count of 100-nanosecond intervals into two 32-bit halves: 0x100000005 gives
// high 1 and low 5.
FILETIME ToFileTime(uint64_t value) {
  FILETIME result;
  result.dwLowDateTime = static_cast<DWORD>(value);
  result.dwHighDateTime = static_cast<DWORD>(value >> 32);
  return result;
}

uint64_t FromFileTime(const FILETIME& time) {
  // The high half is widened before the shift so its bits are not lost in 32-bit arithmetic.
  return static_cast<uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

}  // namespace

bool FileTimeToLocal(uint64_t utc, uint64_t* local) {
  FILETIME in = ToFileTime(utc), out;
  // The output is written only on success; on failure it keeps its old value.
  if (!FileTimeToLocalFileTime(&in, &out)) return false;
  *local = FromFileTime(out);
  return true;
}

bool LocalToFileTime(uint64_t local, uint64_t* utc) {
  FILETIME in = ToFileTime(local), out;
  // Same contract as the conversion to local time, in the other direction.
  if (!LocalFileTimeToFileTime(&in, &out)) return false;
  *utc = FromFileTime(out);
  return true;
}

bool FileTimeToSystemTime(uint64_t fileTime, SystemTime* time) {
  FILETIME in = ToFileTime(fileTime);
  SYSTEMTIME out;
  if (!::FileTimeToSystemTime(&in, &out)) return false;
  time->year = out.wYear;
  time->month = out.wMonth;
  // The weekday comes from the system, which computes it from the date.
  time->weekday = out.wDayOfWeek;
  time->day = out.wDay;
  time->hour = out.wHour;
  time->minute = out.wMinute;
  time->second = out.wSecond;
  time->milliseconds = out.wMilliseconds;
  return true;
}

bool SystemTimeToFileTime(const SystemTime& time, uint64_t* fileTime) {
  SYSTEMTIME in;
  // Out-of-range fields must fail rather than wrap in the 16-bit fields.
  if (time.year < 0 || time.year > 0xFFFF || time.month < 0 || time.month > 0xFFFF || time.day < 0 ||
      time.day > 0xFFFF || time.hour < 0 || time.hour > 0xFFFF || time.minute < 0 || time.minute > 0xFFFF ||
      time.second < 0 || time.second > 0xFFFF || time.milliseconds < 0 || time.milliseconds > 0xFFFF) {
    return false;
  }
  // Windows refuses a day beyond the month's end; Wine does not, so it is
  // checked here.
  static const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
  bool leap = (time.year % 4 == 0 && time.year % 100 != 0) || time.year % 400 == 0;
  // Months outside 1 to 12 skip this check and are left for the system to refuse. The bool adds
  // one day in a leap February: day 29 fails for 2023 but passes for 2024.
  if (time.month >= 1 && time.month <= 12 && time.day > kMonthDays[time.month - 1] + (time.month == 2 && leap)) {
    return false;
  }
  in.wYear = static_cast<WORD>(time.year);
  in.wMonth = static_cast<WORD>(time.month);
  // The system ignores the weekday when converting, so 0 is stored.
  in.wDayOfWeek = 0;
  in.wDay = static_cast<WORD>(time.day);
  in.wHour = static_cast<WORD>(time.hour);
  in.wMinute = static_cast<WORD>(time.minute);
  in.wSecond = static_cast<WORD>(time.second);
  in.wMilliseconds = static_cast<WORD>(time.milliseconds);
  FILETIME out;
  if (!::SystemTimeToFileTime(&in, &out)) return false;
  *fileTime = FromFileTime(out);
  return true;
}

}  // namespace vnk::platform
