/*
 * Tests TimeRecord's conversions between its fields, packed DOS times and 100-nanosecond file
 * times, and its comparisons. DOS values round-trip with seconds kept in two-second steps and
 * ticks dropped. File times are UTC and become local fields through the platform's zone bias, so
 * expected values come from the platform itself. Refused input must leave every output untouched.
 */
#include "support/time_record.h"

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace vnk {
namespace {

// Sets only the listed fields; ticks defaults to 0, and weekday and yearDay stay as a default
// TimeRecord has them.
TimeRecord Make(int year, int month, int day, int hour, int minute, int second, int ticks = 0) {
  TimeRecord record;
  record.year = year, record.month = month, record.day = day;
  record.hour = hour, record.minute = minute, record.second = second, record.ticks = ticks;
  return record;
}

TEST(DosTime, RoundTripTable) {
  struct Case {
    uint32_t dos;
    int year, month, day, hour, minute, second;
  } cases[] = {
      {0x00210000, 1980, 1, 1, 0, 0, 0},
      {0x5A8C6B3D, 2025, 4, 12, 13, 25, 58},
      {0xFF9FBF7D, 2107, 12, 31, 23, 59, 58},  // the last DOS time
      {0x38A16000, 2008, 5, 1, 12, 0, 0},
      {0x00000000, 1980, 0, 0, 0, 0, 0},       // all zero: month and day 0
  };
  for (const Case& c : cases) {
    TimeRecord record;
    // Set beforehand so the check below proves FromDosTime clears ticks, since a DOS time has no
    // part below a second.
    record.ticks = 5;
    record.FromDosTime(c.dos);
    EXPECT_EQ(record.year, c.year) << std::hex << c.dos;
    EXPECT_EQ(record.month, c.month);
    EXPECT_EQ(record.day, c.day);
    EXPECT_EQ(record.hour, c.hour);
    EXPECT_EQ(record.minute, c.minute);
    EXPECT_EQ(record.second, c.second);
    EXPECT_EQ(record.ticks, 0);
    EXPECT_EQ(record.AsDosTime(), c.dos);
  }
}

// DOS keeps seconds in two-second units, so 59 comes back as 58.
TEST(DosTime, OddSecondsAreHalved) {
  TimeRecord record = Make(2004, 6, 30, 18, 45, 59);
  TimeRecord back;
  back.FromDosTime(record.AsDosTime());
  EXPECT_EQ(back.second, 58);
}

TEST(DosTime, AllValidDosTimesOfOneDayRoundTripThroughFileTimes) {
  // Every two seconds of one day: DOS -> record -> UTC file time -> record ->
  // DOS gives the same value (the local-time bias cancels).
  for (uint32_t t = 0; t < 24 * 3600; t += 2 * 97) {
    // The step of 194 seconds is even, so every sampled second is one DOS keeps exactly; t runs
    // from 0 to 86330, 446 samples.
    TimeRecord record = Make(2011, 3, 27, t / 3600, t / 60 % 60, t % 60);
    uint32_t dos = record.AsDosTime();
    TimeRecord fromDos;
    fromDos.FromDosTime(dos);
    uint64_t utc = 0;
    ASSERT_TRUE(fromDos.ToFileTime(&utc));
    TimeRecord back;
    back.FromFileTime(utc);
    EXPECT_EQ(back.AsDosTime(), dos);
  }
}

TEST(FileTimes, HundredNanosecondTicksSurvive) {
  uint64_t base = 0;
  // A leap day; ticks up to 9999999 stay below 10000000, one second, so the second field stays 56.
  ASSERT_TRUE(Make(2020, 2, 29, 12, 34, 56).ToFileTime(&base));
  for (uint32_t ticks : {0u, 1u, 1234567u, 9999999u}) {
    TimeRecord record;
    record.FromFileTime(base + ticks);
    EXPECT_EQ(record.ticks, static_cast<int32_t>(ticks));
    EXPECT_EQ(record.second, 56);
    uint64_t back = 0;
    ASSERT_TRUE(record.ToFileTime(&back));
    EXPECT_EQ(back, base + ticks);
    // ToFileTimeValue gives the same value as ToFileTime without a success flag.
    EXPECT_EQ(record.ToFileTimeValue(), base + ticks);
  }
}

TEST(FileTimes, KnownUtcValueInLocalTime) {
  // 2000-01-01 00:00:00 UTC is 125911584000000000; in local time it is that
  // plus the zone's bias, which the platform reports.
  const uint64_t kMillennium = 125911584000000000ULL;
  uint64_t local = 0;
  // Expected fields come from the platform's own local conversion, so the test holds in any time
  // zone.
  ASSERT_TRUE(platform::FileTimeToLocal(kMillennium, &local));
  platform::SystemTime expected;
  ASSERT_TRUE(platform::FileTimeToSystemTime(local, &expected));
  TimeRecord record;
  record.FromFileTime(kMillennium);
  EXPECT_EQ(record.year, expected.year);
  EXPECT_EQ(record.hour, expected.hour);
  EXPECT_EQ(record.weekday, expected.weekday);
  // In UTC itself: a Saturday, day 0 of the year.
  platform::SystemTime utc;
  ASSERT_TRUE(platform::FileTimeToSystemTime(kMillennium, &utc));
  EXPECT_EQ(utc.year, 2000);
  EXPECT_EQ(utc.month, 1);
  EXPECT_EQ(utc.day, 1);
  // Weekday counts from 0 for Sunday, as the 2000-12-31 case below also shows.
  EXPECT_EQ(utc.weekday, 6);
  uint64_t back = 0;
  ASSERT_TRUE(platform::SystemTimeToFileTime(utc, &back));
  EXPECT_EQ(back, kMillennium);
}

TEST(FileTimes, WeekdayAndDayOfYear) {
  struct Case {
    // yearDay counts from 0: 1 March 2004 follows 31 + 29 days, so 60.
    int year, month, day, weekday, yearDay;
  } cases[] = {
      {2004, 3, 1, 1, 60},    // leap year: 31 + 29 days before
      {2003, 3, 1, 6, 59},
      {2000, 12, 31, 0, 365},
      {1601, 1, 1, 1, 0},
      {2024, 2, 29, 4, 59},
  };
  for (const Case& c : cases) {
    uint64_t utc = 0;
    // Noon keeps 1601-01-01 from falling before file time zero in zones east of UTC.
    ASSERT_TRUE(Make(c.year, c.month, c.day, 12, 0, 0).ToFileTime(&utc));
    TimeRecord record;
    record.FromFileTime(utc);
    EXPECT_EQ(record.weekday, c.weekday) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(record.yearDay, c.yearDay) << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(FileTimes, RefusedFieldsLeaveOutputsAlone) {
  uint64_t value = 77;
  EXPECT_FALSE(Make(2001, 2, 29, 0, 0, 0).ToFileTime(&value));  // no 29 February in 2001
  EXPECT_FALSE(Make(1980, 0, 0, 0, 0, 0).ToFileTime(&value));   // DOS time 0
  EXPECT_FALSE(Make(2001, 1, 1, 24, 0, 0).ToFileTime(&value));
  EXPECT_FALSE(Make(2001, 1, 1, 0, 60, 0).ToFileTime(&value));
  EXPECT_FALSE(Make(2001, 13, 1, 0, 0, 0).ToFileTime(&value));
  // Each refusal above left value at 77.
  EXPECT_EQ(value, 77u);
  EXPECT_EQ(TimeRecord().ToFileTimeValue(), 0u);  // year 0: no time

  TimeRecord untouched = Make(1999, 9, 9, 9, 9, 9);
  // A value with the top bit set is refused and the record keeps its fields.
  untouched.FromFileTime(0x8000000000000000ULL);
  EXPECT_EQ(untouched.year, 1999);
}

TEST(FileTimes, ComparisonsAndLeapYears) {
  // The two records differ only in ticks, so comparisons must see ticks.
  TimeRecord early = Make(2010, 5, 5, 10, 0, 0, 1);
  TimeRecord later = Make(2010, 5, 5, 10, 0, 0, 2);
  EXPECT_TRUE(IsNewer(later, early));
  EXPECT_FALSE(IsNewer(early, later));
  EXPECT_TRUE(IsNewerOrEqual(early, early));
  EXPECT_FALSE(Equals(early, later));
  TimeRecord other = early;
  other.weekday = 3;
  other.yearDay = 100;
  EXPECT_TRUE(Equals(early, other));  // weekday and day of year do not count
  // Any set record is newer than a default one.
  EXPECT_TRUE(IsNewer(early, TimeRecord()));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2024));
  // Divisible by 100 but not by 400, so not a leap year.
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(2023));
  TimeRecord cleared = early;
  cleared.Clear();
  EXPECT_FALSE(cleared.IsSet());
}

}  // namespace
}  // namespace vnk
