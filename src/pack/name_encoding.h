// The name field of file blocks, in its three stored forms:
//
//   OEM only: the name in the OEM code page (437 here, the writer's choice on
//     a system without one); no flag.
//   OEM plus encoded Unicode (flag 0x0200): the OEM name, a zero byte, then
//     the UTF-16 name encoded relative to the OEM name, which the reader's
//     decoder turns back into UTF-16 (see EncodeUnicodeName).
//   UTF-8 (flag 0x0200, no zero byte in the field).
//
// A name that is plain ASCII is always stored in the OEM form: every reader
// gets the same name from it, and it is the shortest.
#pragma once
#include <string>

#include "pack/block_writer.h"

namespace vnk::pack {

enum class NameForm { Oem, OemWithUnicode, Utf8 };

struct NameField {
  Bytes bytes;
  bool unicodeFlag = false;  // flag 0x0200
};

// Strict UTF-8 to UTF-16 (no overlong forms, no encoded surrogates, nothing
// above U+10FFFF); false when `text` is not valid UTF-8.
bool Utf8ToUtf16(const std::string& text, std::u16string& wide);
std::string Utf16ToUtf8(const std::u16string& wide);

// One OEM byte per UTF-16 unit: ASCII as it is, characters of code page 437
// as their byte there, everything else (surrogates included) as "?". Keeping
// one byte per unit lets the encoded name copy runs from the OEM name.
std::string OemFromUtf16(const std::u16string& wide);

// The bytes after the zero byte of the OEM-plus-Unicode form. The decoder
// starts from a high byte (first byte) and reads flag bytes, each holding four
// 2-bit modes for the units that follow, most significant pair first:
//   0  one byte: the unit is that byte (high byte 0)
//   1  one byte: the unit is high * 256 + that byte
//   2  two bytes: the whole unit, low byte first
//   3  a run of 2 to 129 units taken from the OEM name at the same positions:
//      a length byte L; without bit 0x80, L + 2 units equal to the OEM bytes;
//      with it, a byte C follows and (L & 0x7F) + 2 units are
//      high * 256 + (OEM byte + C) mod 256.
// The high byte chosen is the most frequent one among units above 0xFF.
Bytes EncodeUnicodeName(const std::string& oem, const std::u16string& wide);

// The name field for `wide` in `form` (ASCII names always in the OEM form).
NameField EncodeName(const std::u16string& wide, NameForm form);

}  // namespace vnk::pack
