/*
 * Thin wrappers over the platform heap and large-block calls, plus wipes and copies of secrets
 * done byte by byte through volatile pointers so that the stores are kept.
 */
#include "support/memory.h"

#include "platform/platform.h"

namespace vnk {

void* AllocateMemory(size_t size) { return platform::HeapAllocate(size); }

void* ReallocateMemory(void* block, size_t size) {
  return block ? platform::HeapReallocate(block, size) : platform::HeapAllocate(size);
}

void FreeMemory(void* block) {
  if (block) platform::HeapRelease(block);
}

void* AllocateLarge(size_t size) { return platform::LargeBlockAllocate(size); }

void FreeLarge(void* block, size_t size) {
  if (block) platform::LargeBlockRelease(block, size);
}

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
    // Stops once the NUL is copied; the bytes of to after it are left as they were.
    if (!c) return true;
  }
  WipeMemory(to, size);
  return false;
}

}  // namespace vnk
