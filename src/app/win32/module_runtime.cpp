// The pieces of the C++ runtime that the module brings itself. The library's
// versions would pull the whole exception runtime into the module (about
// 150 KiB, more than a third of what the module may weigh) for failures the
// module handles its own way.
#include <windows.h>

#include <cstdint>
#include <new>

#include "platform/platform.h"
#include "support/exit_code.h"
#include "support/memory.h"

namespace {

// The module's own objects (the browser's site, the shell's helpers) are few
// and small; without memory for one the module cannot go on, and ends with
// the out-of-memory code. The throwing forms of new never return null.
void* AllocateOrEnd(std::size_t size) {
  void* block = vnk::AllocateMemory(size);
  if (!block) ExitProcess(static_cast<UINT>(vnk::ExitCode::OutOfMemory));
  return block;
}

}  // namespace

void* operator new(std::size_t size) { return AllocateOrEnd(size); }
void* operator new[](std::size_t size) { return AllocateOrEnd(size); }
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
