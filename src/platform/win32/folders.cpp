// Win32 backend: current, temporary and deleted folders, unnamed temporary files.
#include <windows.h>
#include <shellapi.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>

#include "base/strings.h"
#include "platform/platform.h"

namespace vnk::platform {

bool GetCurrentFolder(char* path, size_t size) {
  DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(size), path);
  if (length == 0 || length >= size) {
    path[0] = 0;
    return false;
  }
  return true;
}

bool SetCurrentFolder(const char* path) { return SetCurrentDirectoryA(path) != 0; }

bool GetTempFolder(char* path, size_t size) {
  DWORD length = GetTempPathA(static_cast<DWORD>(size), path);
  if (length == 0 || length >= size) {
    path[0] = 0;
    return false;
  }
  if (length > 3 && path[length - 1] == '\\') path[length - 1] = 0;
  return true;
}

std::FILE* OpenAnonymousFile(const char* folder) {
  char name[MAX_PATH];
  if (!GetTempFileNameA(folder, "vnk", 0, name)) return nullptr;
  // Deleted by the system when its last handle closes, whatever ends the process.
  HANDLE handle = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DeleteFileA(name);
    return nullptr;
  }
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_RDWR);
  if (descriptor < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* stream = _fdopen(descriptor, "w+b");
  if (!stream) _close(descriptor);
  return stream;
}

bool DeleteFolderTree(const char* path) {
  // SHFileOperation takes a list of names ended by an empty one.
  char names[kNameBufferSize + 1];
  size_t length = CopyString(names, path, kNameBufferSize);
  names[length + 1] = 0;
  SHFILEOPSTRUCTA operation = {};
  operation.wFunc = FO_DELETE;
  operation.pFrom = names;
  operation.fFlags = FOF_NOCONFIRMATION | FOF_SILENT;  // permanently, no questions, no progress window
  return SHFileOperationA(&operation) == 0;
}

}  // namespace vnk::platform
