// The module's own operator new and delete. The library's versions would
// bring the whole C++ exception runtime into the module (about 150 KiB,
// more than a third of what the module may weigh) for a failure that the
// module reports its own way: every allocation comes from the process heap,
// and running out of memory is terminating ("Not enough memory", exit 8).
#include <new>

#include "platform/platform.h"
#include "support/memory.h"

void* operator new(std::size_t size) { return vnk::AllocateOrDie(size); }
void* operator new[](std::size_t size) { return vnk::AllocateOrDie(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return vnk::platform::HeapAllocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return vnk::platform::HeapAllocate(size); }

void operator delete(void* block) noexcept { vnk::FreeMemory(block); }
void operator delete[](void* block) noexcept { vnk::FreeMemory(block); }
void operator delete(void* block, std::size_t) noexcept { vnk::FreeMemory(block); }
void operator delete[](void* block, std::size_t) noexcept { vnk::FreeMemory(block); }
