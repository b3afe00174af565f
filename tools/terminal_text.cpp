/*
 * Copies text with its control characters made visible, cut at the buffer's end, and wraps that
 * for std::string with a buffer of the worst-case size.
 */
#include "terminal_text.h"

#include <cstdio>
#include <cstring>

#include "support/text_encoding.h"

namespace vnk {

void EscapeControlCharacters(const char* text, char* out, size_t size) {
  if (size == 0) return;
  size_t used = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
    char piece[8];
    size_t length;
    if (*p < 0x20 || *p == 0x7F) {
      length = static_cast<size_t>(std::snprintf(piece, sizeof piece, "\\x%02X", *p));
    } else if (gDbcsTable.utf8 && *p == 0xC2 && p[1] >= 0x80 && p[1] <= 0x9F) {
      length = static_cast<size_t>(std::snprintf(piece, sizeof piece, "\\u00%02X", p[1]));
      p++;
    } else {
      piece[0] = static_cast<char>(*p);
      length = 1;
    }
    // The >= keeps a byte for the terminator, and a piece that does not fit is left out whole,
    // never split.
    if (used + length >= size) break;
    std::memcpy(out + used, piece, length);
    used += length;
  }
  out[used] = 0;
}

std::string EscapedText(const std::string& text) {
  std::string escaped(EscapedSize(text.size()), '\0');
  EscapeControlCharacters(text.c_str(), &escaped[0], escaped.size());
  escaped.resize(std::strlen(escaped.c_str()));
  return escaped;
}

}  // namespace vnk
