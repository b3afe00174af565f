// DOS times and the extended-time field, against hand-packed values.
#include <gtest/gtest.h>

#include "pack/entry_times.h"

namespace vnk::pack {
namespace {

// 0x56CF = 43<<9 | 6<<5 | 15 and 0x6DAF = 13<<11 | 45<<5 | 15; the odd second 31 packs as 15 as
// well, and 2200 clamps to the largest value: year 127, 12-31, 23:59, 29, giving 0xFF9FBF7D.
TEST(PackEntryTimes, DosTimePacksFieldsAndRoundsOddSecondsDown) {
  struct Case {
    DateTime time;
    uint32_t expected;
  } cases[] = {
      // 2023-06-15 13:45:30: seconds/2 15, minute 45, hour 13, day 15, month 6, year 43.
      {{2023, 6, 15, 13, 45, 30, 0}, 0x56CF6DAF},
      {{2023, 6, 15, 13, 45, 31, 9999999}, 0x56CF6DAF},
      {{1980, 1, 1, 0, 0, 0, 0}, 0x00210000},
      // Outside the DOS range: the nearest time it can hold.
      {{1970, 1, 1, 0, 0, 1, 5}, 0x00210000},
      {{2200, 3, 1, 12, 0, 0, 0}, 0xFF9FBF7D},
  };
  for (const Case& c : cases) EXPECT_EQ(DosTime(c.time), c.expected) << c.time.year << " " << c.time.second;
}

// Each time has a nibble, from the top of the little-endian 16-bit value: modification, creation,
// access; 0x8 means present, 0x4 adds an odd second, and the low two bits count the sub-second
// bytes, so 0xF = 8|4|3 writes 56 34 12, keeping the top bytes of the ticks.
TEST(PackEntryTimes, ExtendedTimeNibblesAndSubSecondBytes) {
  const DateTime even{2023, 6, 15, 13, 45, 30, 0};
  auto at = [](int second, uint32_t ticks) { return DateTime{2023, 6, 15, 13, 45, second, ticks}; };
  struct Case {
    const char* what;
    EntryTimes times;
    Bytes expected;
  } cases[] = {
      {"whole even second: present, no bytes", {even, {}, {}}, {0x00, 0x80}},
      {"odd second, three bytes", {at(31, 0x123456), {}, {}}, {0x00, 0xF0, 0x56, 0x34, 0x12}},
      {"low byte zero: two bytes", {at(30, 0x123400), {}, {}}, {0x00, 0xA0, 0x34, 0x12}},
      {"only the top byte", {at(30, 0x120000), {}, {}}, {0x00, 0x90, 0x12}},
      {"access time 0xD: DOS time, one byte",
       {even, {}, at(31, 0x010000)},
       {0xD0, 0x80, 0xAF, 0x6D, 0xCF, 0x56, 0x01}},
      {"creation time between", {even, at(30, 0), {}}, {0x00, 0x88, 0xAF, 0x6D, 0xCF, 0x56}},
      {"clamped time has no sub-second part", {DateTime{1975, 1, 1, 0, 0, 1, 77}, {}, {}}, {0x00, 0x80}},
  };
  // Times other than modification carry their four DOS bytes before any sub-second bytes; a
  // clamped time writes only its presence bit.
  for (const Case& c : cases) EXPECT_EQ(EncodeExtendedTime(c.times), c.expected) << c.what;
}

}  // namespace
}  // namespace vnk::pack
