// Heap helpers for the engine. An allocation that fails is always terminating:
// AllocateOrDie reports "Not enough memory" and ends the process with code 8.
#pragma once
#include <cstddef>

namespace vnk {

void* AllocateOrDie(size_t size);
void* ReallocateOrDie(void* block, size_t size);
// Freeing nothing does nothing.
void FreeMemory(void* block);

// Large zero-filled blocks straight from the system (platform.h); released
// with the size they were allocated with.
void* AllocateLargeOrDie(size_t size);
void FreeLarge(void* block, size_t size);

// Overwrites a buffer that held a secret; the compiler may not drop the stores.
void WipeMemory(void* block, size_t size);

}  // namespace vnk
