/*
 * Formats sizes with grouped digits and builds the volume chooser's filter list, both into buffers
 * the caller provides.
 */
#include "app/prompt_texts.h"

#include <cstring>

namespace vnk {

void FormatSize(uint64_t value, char separator, char* output, size_t size) {
  // Digits are produced from the right, a separator before every third.
  char reversed[32];
  size_t length = 0;
  // The loop runs at least once, so a value of 0 gives "0".
  for (int digits = 0; value != 0 || digits == 0; digits++) {
    if (digits > 0 && digits % 3 == 0 && separator) reversed[length++] = separator;
    reversed[length++] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  // Example: 1234567 with ',' collects the nine characters of "1,234,567" in reverse; with size 6
  // the left five, "1,234", are kept.
  size_t kept = length < size - 1 ? length : size - 1;
  for (size_t i = 0; i < kept; i++) output[i] = reversed[length - 1 - i];
  output[kept] = 0;
}

namespace {

// Copies the text with its terminator and returns the position after it, so the items follow one
// another.
char* AppendItem(char* end, const char* text) {
  size_t length = std::strlen(text) + 1;
  std::memcpy(end, text, length);
  return end + length;
}

}  // namespace

void BuildVolumeFilter(const char* pattern, const char* allFiles, char* filter) {
  char* end = filter;
  if (pattern && *pattern) {
    end = AppendItem(end, pattern);
    end = AppendItem(end, pattern);
  }
  // The terminator written after the last item gives the list its ending empty string.
  end = AppendItem(end, allFiles);
  end = AppendItem(end, "*");
  *end = 0;
}

}  // namespace vnk
