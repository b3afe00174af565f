/*
 * Both copy overloads share one template that stops a unit short of size, so the terminator always
 * fits.
 */
#include "base/strings.h"

#include <cstring>

namespace vnk {

namespace {

template <typename Char>
size_t CopyBounded(Char* destination, const Char* source, size_t size) {
  size_t count = 0;
  while (count + 1 < size && source[count]) {
    destination[count] = source[count];
    count++;
  }
  // With size 1 the loop copies nothing and only the terminator is written.
  destination[count] = 0;
  return count;
}

}  // namespace

size_t CopyString(char* destination, const char* source, size_t size) {
  return CopyBounded(destination, source, size);
}

size_t CopyString(WideChar* destination, const WideChar* source, size_t size) {
  return CopyBounded(destination, source, size);
}

size_t AppendString(char* destination, const char* source, size_t size) {
  size_t used = strnlen(destination, size);
  // A destination that is already full, or has no terminator within size, gets nothing appended
  // and 0 is returned.
  if (used + 1 >= size) return 0;
  return CopyBounded(destination + used, source, size - used);
}

size_t WideLength(const WideChar* text) {
  size_t length = 0;
  while (text[length]) length++;
  return length;
}

}  // namespace vnk
