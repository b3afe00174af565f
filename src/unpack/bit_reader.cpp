#include "unpack/bit_reader.h"

#include <cstring>

#include "support/memory.h"

namespace vnk {

// Zeroed once, so that bytes never read from the archive read as 0 rather
// than as whatever the heap held: the output of a damaged stream stays fixed.
bool BitReader::Allocate() {
  if (buffer) return true;
  buffer = static_cast<uint8_t*>(AllocateMemory(kBufferSize + kBufferTail));
  if (!buffer) return false;
  std::memset(buffer, 0, kBufferSize + kBufferTail);
  return true;
}

BitReader::~BitReader() { FreeMemory(buffer); }

}  // namespace vnk
