/*
 * Copies a stored item through one 64 KiB heap buffer, from the packed source to the unpacked
 * sink.
 */
#include "support/memory.h"
#include "unpack/data_path.h"

namespace vnk {

bool CopyStored(PackedInput& input, UnpackedOutput& output, int64_t unpackedSize) {
  constexpr uint32_t kCopyBlockSize = 65536;
  uint8_t* buffer = static_cast<uint8_t*>(AllocateMemory(kCopyBlockSize));
  if (!buffer) return false;
  int64_t left = unpackedSize;
  for (;;) {
    const int32_t read = input.ReadPacked(buffer, kCopyBlockSize);
    if (read <= 0) break;
    // Once left reaches 0, later reads still drain the source but write 0 bytes.
    const int64_t write = read < left ? read : left;
    if (!output.WriteUnpacked(buffer, static_cast<uint32_t>(write > 0 ? write : 0))) break;
    left -= write;
  }
  FreeMemory(buffer);
  return true;
}

}  // namespace vnk
