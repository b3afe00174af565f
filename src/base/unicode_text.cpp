/*
 * Converts between UTF-8, UTF-16 and code page 437 and folds letter case, one code point at a
 * time. DecodeUtf8 and EncodeUtf8 do the byte work, and WideToUtf8 drives EncodeUtf8 over a UTF-16
 * string after joining its surrogate pairs.
 */
#include "base/unicode_text.h"

namespace vnk {

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Code page 437, bytes 0x80 to 0xFF.
const uint16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

}  // namespace

uint32_t DecodeUtf8(const char* text, size_t* length) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  unsigned char b0 = p[0];
  *length = 1;
  if (b0 < 0x80) return b0;
  size_t count;
  uint32_t value;
  uint32_t minimum;
  // Lead bytes 0xC0, 0xC1 and those above 0xF4 fall through to the else branch, because they could
  // only start overlong or out-of-range sequences.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    count = 2, value = b0 & 0x1F, minimum = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    count = 3, value = b0 & 0x0F, minimum = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    count = 4, value = b0 & 0x07, minimum = 0x10000;
  } else {
    return 0xDC00 + b0;
  }
  for (size_t i = 1; i < count; i++) {
    // A cut sequence stops here at the terminator, since NUL is no continuation byte, so no byte
    // past the string is read.
    if (!IsContinuation(p[i])) return 0xDC00 + b0;
    value = value << 6 | (p[i] & 0x3F);
  }
  // Overlong forms, values above U+10FFFF and encoded surrogates are all rejected. For example, E0
  // 80 80 decodes to 0, which is below the 0x800 minimum.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0xDC00 + b0;
  *length = count;
  return value;
}

size_t EncodeUtf8(uint32_t c, char* out, size_t room) {
  if (c < 0x80) {
    if (room < 1) return 0;
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    if (room < 2) return 0;
    out[0] = static_cast<char>(0xC0 | c >> 6);
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    if (room < 3) return 0;
    out[0] = static_cast<char>(0xE0 | c >> 12);
    out[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  if (room < 4) return 0;
  out[0] = static_cast<char>(0xF0 | c >> 18);
  out[1] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
  out[2] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

bool WideToUtf8(const char16_t* source, char* destination, size_t size, uint32_t replacement) {
  size_t used = 0;
  for (size_t i = 0; source[i]; i++) {
    uint32_t c = source[i];
    // A terminator at source[i + 1] fails the range test, so the pair check stops at the string's
    // end. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (c >= 0xD800 && c <= 0xDBFF && source[i + 1] >= 0xDC00 && source[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (source[i + 1] - 0xDC00);
      i++;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = replacement;
    }
    // One byte of size is held back for the terminator. Once used + 1 reaches size, no room is
    // offered, EncodeUtf8 returns 0 and the conversion fails.
    size_t n = size > used + 1 ? EncodeUtf8(c, destination + used, size - used - 1) : 0;
    if (n == 0) {
      if (size) destination[0] = 0;
      return false;
    }
    used += n;
  }
  if (!size) return false;
  destination[used] = 0;
  return true;
}

uint32_t FoldUpper(uint32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 32 : c;
  // Latin-1 lower-case letters sit 0x20 above their capitals; 0xF7, the division sign, has no
  // capital.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    // In these Latin Extended-A ranges the capital is the even code point, so clearing bit 0 maps
    // both forms to it: 0x101 gives 0x100.
    if ((c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c & ~1u;
    // In these ranges the capital is odd and the lower case even, so an even value steps down one:
    // 0x13A gives 0x139.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
    return c;
  }
  // Final sigma 0x3C2 folds to the same capital as 0x3C3.
  if (c >= 0x3B1 && c <= 0x3CB) return c == 0x3C2 ? 0x3A3 : c - 0x20;
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

uint32_t Cp437ToUnicode(uint8_t oemByte) { return oemByte < 0x80 ? oemByte : kCp437High[oemByte - 0x80]; }

uint8_t UnicodeToCp437(uint32_t c) {
  if (c < 0x80) return static_cast<uint8_t>(c);
  for (int i = 0; i < 128; i++) {
    if (kCp437High[i] == c) return static_cast<uint8_t>(0x80 + i);
  }
  return 0;
}

}  // namespace vnk
