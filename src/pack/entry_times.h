// Entry times as the archive stores them: a packed DOS time (local time, two
// seconds apart) in the header, and the extended-time field that adds the odd
// second and the sub-second part in 100 ns units, for the modification time
// and optionally the creation and access times.
#pragma once
#include <cstdint>
#include <optional>

#include "pack/block_writer.h"

namespace vnk::pack {

// Broken-down local time; `ticks` are the 100 ns units within the second
// (0 to 9,999,999).
struct DateTime {
  int year = 1980;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  uint32_t ticks = 0;
};

struct EntryTimes {
  DateTime modification;
  std::optional<DateTime> creation;
  std::optional<DateTime> access;
};

// DOS times cover 1980 to 2107 only: earlier times become the first moment of
// 1980 and later ones the last second of 2107, with no sub-second part.
DateTime ClampToDosRange(const DateTime& time);

// The packed DOS time of `time` (clamped); an odd second is rounded down.
uint32_t DosTime(const DateTime& time);

// The extended-time field: a 2-byte flags word with one nibble per time
// (modification first), then per present time its DOS time (all but the
// modification time, which the header holds) and as few sub-second bytes as
// keep the value exact.
Bytes EncodeExtendedTime(const EntryTimes& times);

}  // namespace vnk::pack
