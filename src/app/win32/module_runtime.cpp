// The pieces of the C++ runtime that the module brings itself. The library's
// versions would pull the whole exception runtime into the module (about
// 150 KiB, more than a third of what the module may weigh) for failures the
// module handles its own way.
#include <cstdint>
#include <new>

#include "platform/platform.h"
#include "support/memory.h"

// Every allocation comes from the process heap, and running out of memory is
// terminating ("Not enough memory", exit code 8): the throwing forms never
// return null.
void* operator new(std::size_t size) { return vnk::AllocateOrDie(size); }
void* operator new[](std::size_t size) { return vnk::AllocateOrDie(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return vnk::platform::HeapAllocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return vnk::platform::HeapAllocate(size); }

void operator delete(void* block) noexcept { vnk::FreeMemory(block); }
void operator delete[](void* block) noexcept { vnk::FreeMemory(block); }
void operator delete(void* block, std::size_t) noexcept { vnk::FreeMemory(block); }
void operator delete[](void* block, std::size_t) noexcept { vnk::FreeMemory(block); }

// The guards of function-local statics. The module runs on one thread, so a
// guard is only the flag "initialised" in its first byte; no locking, and an
// initialisation cannot throw.
extern "C" int __cxa_guard_acquire(uint64_t* guard) { return *reinterpret_cast<uint8_t*>(guard) == 0; }
extern "C" void __cxa_guard_release(uint64_t* guard) { *reinterpret_cast<uint8_t*>(guard) = 1; }
extern "C" void __cxa_guard_abort(uint64_t*) {}
