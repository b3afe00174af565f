// POSIX backend: the ANSI code page is UTF-8, the OEM code page is 437.
#include <cstring>

#include "base/unicode_text.h"
#include "platform/platform.h"

namespace vnk::platform {

// Lengths follow UTF-8 lead bytes: 0xC2–0xDF start two-byte sequences, 0xE0–0xEF three and
// 0xF0–0xF4 four. Every other byte counts as one: ASCII, continuation bytes and the leads 0xC0,
// 0xC1 and 0xF5–0xFF, which never begin a valid sequence.
void DescribeAnsiCodePage(uint8_t charLength[256], bool* multiByte, bool* utf8) {
  for (int b = 0; b < 256; b++) {
    charLength[b] = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 1;
  }
  *multiByte = true;
  *utf8 = true;
}

bool AnsiToWide(const char* source, char16_t* destination, size_t capacity) {
  size_t used = 0;
  while (*source) {
    size_t length;
    uint32_t c = DecodeUtf8(source, &length);
    if (c >= 0xDC80 && c <= 0xDCFF && length == 1) c = 0xFFFD;  // an invalid byte
    source += length;
    size_t units = c >= 0x10000 ? 2 : 1;
    // One unit is always held back for the terminating zero. On overflow the output becomes an
    // empty string when there is room for one, and the call fails. Example: capacity 3, "é" then
    // U+1F600: used 1, 1 + 2 + 1 = 4 > 3, so it fails.
    if (used + units + 1 > capacity) {
      if (capacity) destination[0] = 0;
      return false;
    }
    if (units == 2) {
      // Surrogate pair example: for U+1F600, c − 0x10000 = 0xF600, so high = 0xD800 + (0xF600 >>
      // 10) = 0xD83D and low = 0xDC00 + 0x200 = 0xDE00.
      destination[used++] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      destination[used++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      destination[used++] = static_cast<char16_t>(c);
    }
  }
  // Reached with capacity zero only for empty input, because any character would already have
  // failed the capacity check.
  if (!capacity) return false;
  destination[used] = 0;
  return true;
}

bool WideToAnsi(const char16_t* source, char* destination, size_t capacity) {
  // As WideCharToMultiByte without a default character: "?" stands for what
  // cannot be encoded (an unpaired surrogate).
  return WideToUtf8(source, destination, capacity, '?');
}

void OemToAnsi(const char* source, char* destination, size_t size) {
  if (!size) return;
  size_t used = 0;
  for (; *source; source++) {
    // The room offered is size − used − 1, so one byte always stays free for the terminator. A
    // return of 0 (no room) stops the copy at a whole character.
    size_t n = EncodeUtf8(Cp437ToUnicode(static_cast<uint8_t>(*source)), destination + used, size - used - 1);
    if (n == 0) break;
    used += n;
  }
  destination[used] = 0;
}

void AnsiToOem(const char* source, char* destination, size_t size) {
  if (!size) return;
  size_t used = 0;
  while (*source && used + 1 < size) {
    size_t length;
    uint32_t c = DecodeUtf8(source, &length);
    source += length;
    uint8_t oem = UnicodeToCp437(c);
    destination[used++] = static_cast<char>(oem ? oem : '?');
  }
  destination[used] = 0;
}

uint8_t OemUpper(uint8_t oemByte) {
  // When the upper case has no code page 437 form, the byte is returned unchanged.
  uint8_t upper = UnicodeToCp437(FoldUpper(Cp437ToUnicode(oemByte)));
  return upper ? upper : oemByte;
}

uint32_t UpperCaseChar(uint32_t character) { return FoldUpper(character); }

}  // namespace vnk::platform
