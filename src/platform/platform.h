// The engine's only door to the operating system. One backend per system
// (posix/, win32/), plain free functions, no OS header outside the backends.
//
// Names are narrow strings: the ANSI code page on Windows, UTF-8 on POSIX.
// Inside the engine "\" is the path separator; the POSIX backend turns it
// into "/" at the system call.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vnk::platform {

// Memory: every allocation of the engine comes from the process heap.
// Allocation failures yield nullptr; the caller reports them.
void* HeapAllocate(size_t size);
void* HeapReallocate(void* block, size_t size);
void HeapRelease(void* block);

// The running program's full path, NUL-terminated and cut to `size`.
bool GetModulePath(char* path, size_t size);

// Environment of this process; programs it starts inherit it.
bool SetEnvironmentValue(const char* name, const char* value);
// Copies the value into `value` (cut to `size`); false when not set.
bool GetEnvironmentValue(const char* name, char* value, size_t size);

bool GetCurrentFolder(char* path, size_t size);
bool SetCurrentFolder(const char* path);
// The system's folder for temporary files, without a trailing separator.
bool GetTempFolder(char* path, size_t size);
// Deletes a folder with everything in it, permanently and without asking.
bool DeleteFolderTree(const char* path);

// Milliseconds since some fixed moment; wraps around every 49.7 days.
uint32_t TickCount();

// The platform's per-thread last-error value, which logging preserves for its
// callers (GetLastError on Windows, errno on POSIX).
uint32_t LastErrorValue();
void SetLastErrorValue(uint32_t value);

// Case-insensitive comparison of at most `count` bytes (all when count is
// negative) under the user's locale. Returns <0, 0 or >0.
int CompareNoCaseN(const char* a, const char* b, int count);

// Loads a built-in message text by its string-table id; an id without a text
// yields the empty text.
void LoadBuiltInText(unsigned id, char* text, size_t size);

[[noreturn]] void ExitProcessWith(int code);

}  // namespace vnk::platform
