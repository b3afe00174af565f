// Win32 backend: current, temporary and deleted folders.
#include <windows.h>
#include <shellapi.h>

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
