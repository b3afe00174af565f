// Text encodings. Narrow text is in the ANSI code page (UTF-8 on
// POSIX), stored names may be in the OEM code page (437 on POSIX), wide text
// is UTF-16. This layer converts between them, packs UTF-16 as stored in
// archives (low byte first), walks narrow strings by whole characters (the
// lead-byte table), and offers the wide-string primitives. `WideLength` is in
// support/strings.h.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/strings.h"

// windows.h defines these two as macros (for OemToCharA and CharToOemA); a
// file that includes it before this header gets the engine's functions.
#undef OemToAnsi
#undef AnsiToOem

namespace vnk {

// The lead-byte table of the ANSI code page. `charLength[b]` is the length of
// a character that starts with byte b: 2 for a double-byte lead byte, 1 to 4
// when the code page is UTF-8 (POSIX), else 1. Walks honour it only when
// `multiByte` is set.
struct DbcsTable {
  uint8_t charLength[256];
  bool multiByte;
  bool utf8;
  bool built;
};

extern DbcsTable gDbcsTable;

// Fills the table (the module's Main calls it first thing; it is also filled when the
// process starts, so that tools and tests need not). Safe to call again.
void BuildDbcsTable();

// True when byte b starts a double-byte character (a lead byte).
inline bool IsLeadByte(unsigned char b) { return gDbcsTable.multiByte && gDbcsTable.charLength[b] > 1; }

// The length in bytes of the character at `p` (1 at the terminator). A lead
// byte whose trail bytes are missing (the terminator follows, or for UTF-8 a
// byte that is no continuation byte) counts as a one-byte character.
size_t CharLength(const char* p);
inline const char* NextChar(const char* p) { return p + (*p ? CharLength(p) : 0); }
inline char* NextChar(char* p) { return p + (*p ? CharLength(p) : 0); }
// The value of the character at `p`: a byte, a double-byte pair
// (lead << 8 | trail), or a code point for UTF-8; its length goes to `length`.
uint32_t CharValue(const char* p, size_t* length);

// First or last occurrence of byte value c outside double-byte characters.
const char* FindChar(const char* text, int c);
const char* FindLastChar(const char* text, int c);
inline char* FindChar(char* text, int c) { return const_cast<char*>(FindChar(static_cast<const char*>(text), c)); }
inline char* FindLastChar(char* text, int c) {
  return const_cast<char*>(FindLastChar(static_cast<const char*>(text), c));
}

// ANSI <-> UTF-16 of a whole NUL-terminated text; false (empty destination)
// when it does not fit. Unmappable wide characters become "?", never a
// look-alike.
bool AnsiToWide(const char* source, WideChar* destination, size_t capacity);
bool WideToAnsi(const WideChar* source, char* destination, size_t capacity);

// OEM <-> ANSI, cut to `size` bytes; source and destination may be the same
// buffer. (On POSIX one OEM byte can take up to three UTF-8 bytes, hence the
// size.)
void OemToAnsi(const char* source, char* destination, size_t size = kNameBufferSize);
void AnsiToOem(const char* source, char* destination, size_t size = kNameBufferSize);
// One OEM character upper-cased.
uint8_t OemUpper(uint8_t oemByte);

// UTF-16 packed low byte first: copies up to `count` units, stopping after a
// 0 unit (which is copied).
void StoredToWide(const uint8_t* source, WideChar* destination, size_t count);
void WideToStored(const WideChar* source, uint8_t* destination, size_t count);

// UTF-8 to UTF-16 (ends at an invalid byte, at a code
// point above 0x10FFFF, or when the room is exhausted); always terminated when
// capacity > 0. Returns the number of units written, without the terminator.
size_t Utf8ToWide(const char* source, WideChar* destination, size_t capacity);

// Wide-string primitives.
void WideCopy(WideChar* destination, const WideChar* source);
void WideAppend(WideChar* destination, const WideChar* source);
// Copies until the terminator has been copied or n units have been copied (no
// terminator is added in the second case).
void WideCopyN(WideChar* destination, const WideChar* source, size_t n);
const WideChar* WideFindChar(const WideChar* text, WideChar c);
const WideChar* WideFindLastChar(const WideChar* text, WideChar c);
const WideChar* WideFindAny(const WideChar* text, const WideChar* set);
uint32_t WideParseDecimal(const WideChar* text);

}  // namespace vnk
