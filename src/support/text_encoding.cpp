/*
 * Walks narrow text by whole characters with the process-wide lead-byte table, which is filled
 * from the platform's description of the ANSI code page before main runs, and converts between
 * narrow, OEM, UTF-8 and UTF-16 text. CharLength is the base: NextChar, CharValue and the two byte
 * searches step through it, so a trail byte is never taken for the value searched. ANSI and OEM
 * conversions go to the platform, while stored UTF-16 is packed and unpacked here low byte first.
 */
#include "support/text_encoding.h"

#include <cstring>

#include "platform/platform.h"

namespace vnk {

// Process-wide and read-only once built at start-up (see BuildDbcsTable): the
// ANSI code page is the process's, not a run's.
DbcsTable gDbcsTable;

void BuildDbcsTable() {
  // built is set only after the table is filled, and the start-up object reads it to avoid filling
  // it a second time.
  platform::DescribeAnsiCodePage(gDbcsTable.charLength, &gDbcsTable.multiByte, &gDbcsTable.utf8);
  gDbcsTable.built = true;
}

namespace {

// The table is there before main; the module builds it again in Main.
struct BuildAtStart {
  BuildAtStart() {
    // A table already filled by an earlier call to BuildDbcsTable is not filled again.
    if (!gDbcsTable.built) BuildDbcsTable();
  }
} gBuildAtStart;

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

size_t CharLength(const char* p) {
  const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
  // Without a multi-byte code page every byte is a character of its own, and the terminator also
  // counts as 1.
  if (!gDbcsTable.multiByte || !u[0]) return 1;
  // For example, a double-byte lead byte gives 2, and a UTF-8 byte 0xE2 gives 3 when the code page
  // is UTF-8.
  size_t length = gDbcsTable.charLength[u[0]];
  for (size_t i = 1; i < length; i++) {
    // A missing trail byte: the lead counts alone, so no walk passes the
    // terminator.
    if (!u[i] || (gDbcsTable.utf8 && !IsContinuation(u[i]))) return 1;
  }
  return length;
}

uint32_t CharValue(const char* p, size_t* length) {
  const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
  size_t n = CharLength(p);
  *length = n;
  // Worked example for UTF-8 "C3 A9": n is 2, so 0xC3 & 0x1F = 0x03, and (0x03 << 6) | (0xA9 &
  // 0x3F) = 0xE9.
  if (n == 1) return u[0];
  if (!gDbcsTable.utf8) return static_cast<uint32_t>(u[0]) << 8 | u[1];
  uint32_t value = u[0] & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
  for (size_t i = 1; i < n; i++) value = value << 6 | (u[i] & 0x3F);
  return value;
}

const char* FindChar(const char* text, int c) {
  // Stepping by NextChar skips trail bytes, so a trail byte equal to c is never returned.
  for (const char* p = text; *p; p = NextChar(p)) {
    if (static_cast<unsigned char>(*p) == static_cast<unsigned char>(c)) return p;
  }
  return nullptr;
}

const char* FindLastChar(const char* text, int c) {
  // Stays nullptr when c never occurs, and each later match replaces the earlier one.
  const char* found = nullptr;
  for (const char* p = text; *p; p = NextChar(p)) {
    if (static_cast<unsigned char>(*p) == static_cast<unsigned char>(c)) found = p;
  }
  return found;
}

bool AnsiToWide(const char* source, WideChar* destination, size_t capacity) {
  return platform::AnsiToWide(source, destination, capacity);
}

bool WideToAnsi(const WideChar* source, char* destination, size_t capacity) {
  return platform::WideToAnsi(source, destination, capacity);
}

void OemToAnsi(const char* source, char* destination, size_t size) {
  // The source is copied first, so source and destination may be the same buffer.
  char copy[kNameBufferSize * 4];
  CopyString(copy, source, sizeof copy);
  platform::OemToAnsi(copy, destination, size);
}

void AnsiToOem(const char* source, char* destination, size_t size) {
  char copy[kNameBufferSize * 4];
  CopyString(copy, source, sizeof copy);
  platform::AnsiToOem(copy, destination, size);
}

uint8_t OemUpper(uint8_t oemByte) { return platform::OemUpper(oemByte); }

void StoredToWide(const uint8_t* source, WideChar* destination, size_t count) {
  for (size_t i = 0; i < count; i++) {
    // The bytes 0x41 0x00 give the unit 0x0041. A 0 unit is stored and then ends the copy.
    destination[i] = static_cast<WideChar>(source[2 * i] | source[2 * i + 1] << 8);
    if (destination[i] == 0) break;
  }
}

void WideToStored(const WideChar* source, uint8_t* destination, size_t count) {
  for (size_t i = 0; i < count; i++) {
    destination[2 * i] = static_cast<uint8_t>(source[i]);
    destination[2 * i + 1] = static_cast<uint8_t>(source[i] >> 8);
    if (source[i] == 0) break;
  }
}

size_t Utf8ToWide(const char* source, WideChar* destination, size_t capacity) {
  // With no room at all, nothing is written, not even a terminator.
  if (capacity == 0) return 0;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(source);
  // One unit is kept back for the terminator.
  size_t room = capacity - 1;
  size_t used = 0;
  while (*s) {
    uint32_t c;
    size_t length;
    unsigned char b0 = s[0];
    if (b0 < 0x80) {
      c = b0, length = 1;
    } else if (b0 >= 0xC0 && b0 <= 0xDF) {
      c = b0 & 0x1F, length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      c = b0 & 0x0F, length = 3;
    } else if (b0 >= 0xF0 && b0 <= 0xF7) {
      c = b0 & 0x07, length = 4;
    } else {
      break;  // a stray continuation byte, or 0xF8 to 0xFF
    }
    bool complete = true;
    for (size_t i = 1; i < length; i++) {
      if (!IsContinuation(s[i])) {
        complete = false;
        break;
      }
      c = c << 6 | (s[i] & 0x3F);
    }
    if (!complete || c > 0x10FFFF) break;
    // U+1F600 needs a surrogate pair: 0x1F600 - 0x10000 = 0xF600, and 0xF600 >> 10 = 0x3D, giving
    // 0xD83D; the low part 0x1F600 & 0x3FF = 0x200 gives 0xDE00.
    size_t units = c > 0xFFFF ? 2 : 1;
    // A pair that does not fit whole ends the text, so no half pair is written.
    if (used + units > room) break;
    if (units == 2) {
      destination[used++] = static_cast<WideChar>(0xD800 + ((c - 0x10000) >> 10));
      destination[used++] = static_cast<WideChar>(0xDC00 + (c & 0x3FF));
    } else {
      destination[used++] = static_cast<WideChar>(c);
    }
    s += length;
  }
  destination[used] = 0;
  return used;
}

void WideCopy(WideChar* destination, const WideChar* source) {
  while ((*destination++ = *source++) != 0) {
  }
}

// The destination must have room for both texts and the terminator.
void WideAppend(WideChar* destination, const WideChar* source) { WideCopy(destination + WideLength(destination), source); }

void WideCopyN(WideChar* destination, const WideChar* source, size_t n) {
  for (size_t i = 0; i < n; i++) {
    destination[i] = source[i];
    if (source[i] == 0) break;
  }
}

const WideChar* WideFindChar(const WideChar* text, WideChar c) {
  for (; *text; text++) {
    if (*text == c) return text;
  }
  return nullptr;
}

const WideChar* WideFindLastChar(const WideChar* text, WideChar c) {
  const WideChar* found = nullptr;
  for (; *text; text++) {
    if (*text == c) found = text;
  }
  return found;
}

const WideChar* WideFindAny(const WideChar* text, const WideChar* set) {
  for (; *text; text++) {
    if (WideFindChar(set, *text)) return text;
  }
  return nullptr;
}

uint32_t WideParseDecimal(const WideChar* text) {
  uint32_t value = 0;
  // Stops at the first character that is not a digit; text that starts with no digit gives 0.
  for (; *text >= '0' && *text <= '9'; text++) value = value * 10 + (*text - '0');
  return value;
}

}  // namespace vnk
