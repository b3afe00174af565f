// Win32 backend: memory, the program's own path, environment, ticks, errors,
// the privileges of the process token, built-in texts (the string table
// resource) and process exit.
#include <windows.h>

#include <cstring>

#include "base/strings.h"
#include "platform/platform.h"

namespace vnk::platform {

void* HeapAllocate(size_t size) { return HeapAlloc(GetProcessHeap(), 0, size ? size : 1); }
void* HeapReallocate(void* block, size_t size) { return HeapReAlloc(GetProcessHeap(), 0, block, size ? size : 1); }
void HeapRelease(void* block) { HeapFree(GetProcessHeap(), 0, block); }

void* LargeBlockAllocate(size_t size) {
  return VirtualAlloc(nullptr, size ? size : 1, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void LargeBlockRelease(void* block, size_t) {
  if (block) VirtualFree(block, 0, MEM_RELEASE);
}

bool GetModulePath(char* path, size_t size) {
  DWORD length = GetModuleFileNameA(nullptr, path, static_cast<DWORD>(size));
  if (length == 0 || length >= size) {
    path[length ? size - 1 : 0] = 0;
    return length != 0;
  }
  return true;
}

bool SetEnvironmentValue(const char* name, const char* value) { return SetEnvironmentVariableA(name, value) != 0; }

bool GetEnvironmentValue(const char* name, char* value, size_t size) {
  DWORD length = GetEnvironmentVariableA(name, value, static_cast<DWORD>(size));
  if (length == 0 || length >= size) {
    value[0] = 0;
    return false;
  }
  return true;
}

void ExpandEnvironmentText(const char* text, char* expanded, size_t size) {
  DWORD needed = ExpandEnvironmentStringsA(text, expanded, static_cast<DWORD>(size));
  if (needed == 0) {
    CopyString(expanded, text, size);
  } else if (needed > size) {
    // Too long for the caller's buffer: expanded whole, then cut.
    char* whole = static_cast<char*>(HeapAllocate(needed));
    CopyString(expanded, whole && ExpandEnvironmentStringsA(text, whole, needed) ? whole : text, size);
    if (whole) HeapRelease(whole);
  }
}

uint32_t TickCount() { return GetTickCount(); }

uint32_t LastErrorValue() { return GetLastError(); }
void SetLastErrorValue(uint32_t value) { SetLastError(value); }

bool IsMissingPathError(uint32_t value) { return value == ERROR_FILE_NOT_FOUND || value == ERROR_PATH_NOT_FOUND; }

void DescribeError(uint32_t value, char* text, size_t size) {
  if (!size) return;
  text[0] = 0;
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, value, 0, text,
                                static_cast<DWORD>(size), nullptr);
  // The system's text ends with a line break and often a full stop.
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == '.')) {
    text[--length] = 0;
  }
}

int CompareNoCaseN(const char* a, const char* b, int count) {
  // With an explicit count CompareStringA would read past a shorter string's
  // terminator: each count is cut at its own string's end.
  int countA = count, countB = count;
  if (count >= 0) {
    countA = static_cast<int>(strnlen(a, static_cast<size_t>(count)));
    countB = static_cast<int>(strnlen(b, static_cast<size_t>(count)));
  }
  // CompareStringA returns 1, 2 or 3 for less, equal, greater.
  return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE | SORT_STRINGSORT, a, countA, b, countB) - 2;
}

bool IsNtPlatform() {
  // The system's version: the process's, asked once and read-only after.
  static int cached = -1;
  if (cached < 0) {
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    cached = GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
  }
  return cached != 0;
}

namespace {

// AdjustTokenPrivileges succeeds even when the account does not hold the
// privilege; only the last-error value then tells that nothing was enabled.
bool EnablePrivilege(HANDLE token, const char* privilege) {
  TOKEN_PRIVILEGES privileges = {};
  if (!LookupPrivilegeValueA(nullptr, privilege, &privileges.Privileges[0].Luid)) return false;
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  return AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) && GetLastError() == ERROR_SUCCESS;
}

}  // namespace

bool EnableSecurityPrivileges() {
  HANDLE token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token)) return false;
  const bool securityEnabled = EnablePrivilege(token, "SeSecurityPrivilege");
  EnablePrivilege(token, "SeRestorePrivilege");
  CloseHandle(token);
  return securityEnabled;
}

void LoadBuiltInText(unsigned id, char* text, size_t size) {
  text[0] = 0;
  LoadStringA(GetModuleHandleA(nullptr), id, text, static_cast<int>(size));
}

}  // namespace vnk::platform
