// Text helpers shared by the POSIX backend and the writer: UTF-8 and UTF-16
// code points, the letter case folding that stands in for the Windows locale
// on POSIX systems, and code page 437.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vnk {

// Decodes one UTF-8 character at `text` (which is not at its terminator).
// Sets `length` to the bytes it takes. An invalid or cut sequence yields its
// first byte alone as 0xDC00 + byte, so that no two different byte strings
// decode alike.
uint32_t DecodeUtf8(const char* text, size_t* length);
// Whether DecodeUtf8 returned a byte it could not decode: valid UTF-8 never
// encodes the surrogates it uses for them.
inline bool IsUndecodedByte(uint32_t codePoint) { return codePoint >= 0xDC00 && codePoint <= 0xDCFF; }
// Encodes a code point; returns the byte count (1 to 4), 0 when `room` is too
// small.
size_t EncodeUtf8(uint32_t codePoint, char* out, size_t room);
// UTF-16 to UTF-8, an unpaired surrogate becoming `replacement`. False when
// the result does not fit `size` bytes (the output is then empty).
bool WideToUtf8(const char16_t* source, char* destination, size_t size, uint32_t replacement);

// Upper case of a code point: ASCII, Latin-1, Latin Extended-A, Greek and
// Cyrillic letters; every mapping keeps the UTF-8 length of the character.
uint32_t FoldUpper(uint32_t codePoint);

// Code page 437: the code point of an OEM byte, and the OEM byte of a code
// point (0 when it has none).
uint32_t Cp437ToUnicode(uint8_t oemByte);
uint8_t UnicodeToCp437(uint32_t codePoint);

}  // namespace vnk
