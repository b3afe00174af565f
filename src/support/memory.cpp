#include "support/memory.h"

#include "platform/platform.h"
#include "support/error_reporter.h"

namespace vnk {

void* AllocateOrDie(size_t size) {
  void* block = platform::HeapAllocate(size);
  if (!block) ReportMemoryError();
  return block;
}

void* ReallocateOrDie(void* block, size_t size) {
  // Reallocating nothing allocates.
  void* moved = block ? platform::HeapReallocate(block, size) : platform::HeapAllocate(size);
  if (!moved) ReportMemoryError();
  return moved;
}

void FreeMemory(void* block) {
  if (block) platform::HeapRelease(block);
}

void* AllocateLargeOrDie(size_t size) {
  void* block = platform::LargeBlockAllocate(size);
  if (!block) ReportMemoryError();
  return block;
}

void FreeLarge(void* block, size_t size) { platform::LargeBlockRelease(block, size); }

void WipeMemory(void* block, size_t size) {
  volatile unsigned char* bytes = static_cast<volatile unsigned char*>(block);
  while (size--) *bytes++ = 0;
}

bool CopySecret(char* to, const char* from, size_t size) {
  volatile char* out = to;
  const volatile char* in = from;
  for (size_t i = 0; i < size; i++) {
    const char c = in[i];
    out[i] = c;
    if (!c) return true;
  }
  WipeMemory(to, size);
  return false;
}

}  // namespace vnk
