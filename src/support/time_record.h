// The broken-down local time of a file and its conversions to and
// from platform file times (FILETIME: 100 ns since 1601-01-01 UTC) and DOS
// date and time.
#pragma once
#include <cstdint>

namespace vnk {

struct TimeRecord {
  int32_t year = 0;  // 0: no time is set
  int32_t month = 0;
  int32_t day = 0;
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  int32_t ticks = 0;  // 100-ns units within the second, 0 to 9,999,999
  int32_t weekday = 0;
  int32_t yearDay = 0;  // 0 for 1 January

  void Clear() { year = 0; }
  bool IsSet() const { return year != 0; }

  // From a UTC file time, converted to local time; a time the platform
  // refuses leaves the record unchanged.
  void FromFileTime(uint64_t utc);
  // To a UTC file time; false (and `utc` unchanged) when the platform refuses
  // the record's fields.
  bool ToFileTime(uint64_t* utc) const;
  // 0 when no time is set, otherwise ToFileTime (0 when refused).
  uint64_t ToFileTimeValue() const;

  uint32_t AsDosTime() const;
  void FromDosTime(uint32_t value);
};

bool Equals(const TimeRecord& a, const TimeRecord& b);
bool IsNewer(const TimeRecord& a, const TimeRecord& b);
bool IsNewerOrEqual(const TimeRecord& a, const TimeRecord& b);
bool IsLeapYear(int32_t year);

}  // namespace vnk
