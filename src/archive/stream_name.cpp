/*
 * Fills a wide buffer from the raw sub-data of a stream block, then checks it unit by unit: a name
 * passes only when each unit between the leading colon and the optional type suffix is allowed.
 */
#include "archive/stream_name.h"

namespace vnk {

namespace {

constexpr WideChar kDataType[] = u":$DATA";
constexpr size_t kDataTypeLength = sizeof kDataType / sizeof kDataType[0] - 1;

WideChar AsciiUpper(WideChar c) { return c >= 'a' && c <= 'z' ? static_cast<WideChar>(c - 'a' + 'A') : c; }

bool EndsWithDataType(const WideChar* name, size_t length) {
  if (length < kDataTypeLength) return false;
  const WideChar* suffix = name + length - kDataTypeLength;
  for (size_t i = 0; i < kDataTypeLength; i++) {
    if (AsciiUpper(suffix[i]) != kDataType[i]) return false;
  }
  return true;
}

bool IsRefusedUnit(WideChar c) { return c < 0x20 || c == 0x7F || c == ':' || c == '\\' || c == '/'; }

}  // namespace

bool ReadStoredStreamName(const GrowBuffer<uint8_t>& subData, GrowBuffer<WideChar>& name, size_t* length) {
  *length = subData.Size() / 2;
  if (!name.SetSize(*length + 1)) return false;
  for (size_t i = 0; i < *length; i++) {
    // Each unit is put together low byte first, so the bytes 0x41, 0x00 give 'A'.
    name[i] = static_cast<WideChar>(subData[2 * i] | subData[2 * i + 1] << 8);
  }
  name[*length] = 0;
  return true;
}

size_t PlainStreamNameLength(const WideChar* name, size_t length) {
  if (length < 2 || name[0] != ':') return 0;
  // For ":s:$DATA" (length 8) the suffix is cut off, leaving end 2, so the loop below checks only
  // "s".
  const size_t end = EndsWithDataType(name, length) ? length - kDataTypeLength : length;
  if (end < 2) return 0;  // no NAME: "file:" or "file::$DATA" is the file's own data
  for (size_t i = 1; i < end; i++) {
    if (IsRefusedUnit(name[i])) return 0;
  }
  return end;
}

}  // namespace vnk
