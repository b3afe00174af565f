/*
 * Encodes entry times for headers: the packed DOS time, and the extended-time field that carries
 * the odd second and sub-second ticks. Every time is first clamped to the DOS range, so the two
 * forms always agree.
 */
#include "pack/entry_times.h"

namespace vnk::pack {

namespace {

// Nibble bits: the time is present, and its second is odd (the DOS time rounded it down). The low
// two bits hold the byte count.
constexpr uint16_t kTimePresent = 0x8;
constexpr uint16_t kAddOneSecond = 0x4;

bool Before(const DateTime& a, const DateTime& b) {
  const int left[] = {a.year, a.month, a.day, a.hour, a.minute, a.second};
  const int right[] = {b.year, b.month, b.day, b.hour, b.minute, b.second};
  for (int i = 0; i < 6; i++) {
    if (left[i] != right[i]) return left[i] < right[i];
  }
  return false;
}

// Number of sub-second bytes to store: the stored bytes are the most
// significant ones, so trailing zero bytes of the 24-bit value can be left out.
int SubSecondByteCount(uint32_t ticks) {
  if (ticks & 0xFF) return 3;
  if (ticks & 0xFF00) return 2;
  if (ticks & 0xFF0000) return 1;
  return 0;
}

// Appends one time's bytes and returns its nibble.
uint16_t PutTime(Bytes& out, const DateTime& original, bool withDosTime) {
  DateTime time = ClampToDosRange(original);
  if (withDosTime) PutUInt32(out, DosTime(time));
  int count = SubSecondByteCount(time.ticks);
  // The stored bytes are the top `count` bytes of the 24-bit value, lowest of them first. For
  // 0x123400 the count is 2 and the bytes are 0x34, 0x12.
  for (int j = 0; j < count; j++) out.push_back(static_cast<uint8_t>(time.ticks >> ((j + 3 - count) * 8)));
  // For second 7 with two sub-second bytes the nibble is 0x8 | 0x4 | 2 = 0xE.
  return static_cast<uint16_t>(kTimePresent | (time.second % 2 ? kAddOneSecond : 0) | count);
}

}  // namespace

DateTime ClampToDosRange(const DateTime& time) {
  const DateTime first{1980, 1, 1, 0, 0, 0, 0};
  const DateTime last{2107, 12, 31, 23, 59, 59, 0};
  if (Before(time, first)) return first;
  if (Before(last, time)) return last;
  return time;
}

uint32_t DosTime(const DateTime& original) {
  DateTime time = ClampToDosRange(original);
  // The fields are second/2 (bits 0 to 4), minute (5 to 10), hour (11 to 15), day (16 to 20),
  // month (21 to 24) and year minus 1980 (25 to 31). 2107 gives 127, the largest 7-bit value.
  return static_cast<uint32_t>(time.second / 2) | static_cast<uint32_t>(time.minute) << 5 |
         static_cast<uint32_t>(time.hour) << 11 | static_cast<uint32_t>(time.day) << 16 |
         static_cast<uint32_t>(time.month) << 21 | static_cast<uint32_t>(time.year - 1980) << 25;
}

Bytes EncodeExtendedTime(const EntryTimes& times) {
  Bytes out = {0, 0};
  // Modification takes the top nibble, creation the next and access the next. The flags word stays
  // a placeholder until all the bytes are appended.
  uint16_t flags = static_cast<uint16_t>(PutTime(out, times.modification, false) << 12);
  if (times.creation) flags |= static_cast<uint16_t>(PutTime(out, *times.creation, true) << 8);
  if (times.access) flags |= static_cast<uint16_t>(PutTime(out, *times.access, true) << 4);
  out[0] = static_cast<uint8_t>(flags);
  out[1] = static_cast<uint8_t>(flags >> 8);
  return out;
}

}  // namespace vnk::pack
