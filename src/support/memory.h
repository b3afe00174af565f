// Heap helpers for the engine. An allocation that fails returns null: its
// caller ends the run with "Not enough memory" (ReportMemoryError), which
// unwinds to the front end like every terminating error.
#pragma once
#include <cstddef>

namespace vnk {

void* AllocateMemory(size_t size);
// Reallocating nothing allocates. On failure the old block stays as it was.
void* ReallocateMemory(void* block, size_t size);
// Freeing nothing does nothing.
void FreeMemory(void* block);

// Large zero-filled blocks straight from the system (platform.h); released
// with the size they were allocated with.
void* AllocateLarge(size_t size);
void FreeLarge(void* block, size_t size);

// Overwrites a buffer that held a secret; the compiler may not drop the stores.
void WipeMemory(void* block, size_t size);

// Copies the secret `from` (a password, up to its NUL) into `to` (`size`
// bytes) one byte at a time through volatile pointers, so that none of it
// passes through vector registers: the library's copies move 16 or 32 bytes
// at a time, and a register that still holds them may later be saved on the
// stack (by the dynamic linker, in a signal's frame), where no wipe reaches.
// False, with `to` wiped, when the secret and its NUL do not fit.
bool CopySecret(char* to, const char* from, size_t size);

}  // namespace vnk
