/*
 * Helps the user pick a destination folder, both by file-system completion in a text control and
 * through the shell's folder browser. SHAutoComplete is taken only from a shlwapi that is already
 * loaded, it is looked up once per process, and it is used only on NT platforms of major version 5
 * or later. BrowseForFolder copies the chosen path out and frees the shell's item list with the
 * shell allocator.
 */
#include "app/win32/destination_services.h"

#include <shlobj.h>

#include "base/strings.h"

namespace vnk {

namespace {

using AutoCompleteFunction = HRESULT(WINAPI*)(HWND, DWORD);
constexpr DWORD kFileSystemOnly = 0x10;  // SHACF_FILESYS_ONLY

bool IsNt5OrLater() {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  // A failed GetVersionExA call counts as too old.
  return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion >= 5;
}

// Looked up once per process, and only in a shlwapi that is already loaded.
AutoCompleteFunction FindAutoComplete() {
  static bool lookedUp = false;
  static AutoCompleteFunction function = nullptr;
  if (!lookedUp) {
    // Set before the lookup, so a missing module or export is cached as null and is never searched
    // for again.
    lookedUp = true;
    if (HMODULE shlwapi = GetModuleHandleA("shlwapi.dll")) {
      function = reinterpret_cast<AutoCompleteFunction>(
          reinterpret_cast<void*>(GetProcAddress(shlwapi, "SHAutoComplete")));
    }
  }
  return function;
}

}  // namespace

void EnableAutoComplete(HWND control) {
  if (!IsNt5OrLater()) return;
  AutoCompleteFunction autoComplete = FindAutoComplete();
  if (!autoComplete) return;
  char className[16];
  // A class name that does not fit is truncated and so compares unequal. A combo box, for example,
  // is not "EDIT", so its first EDIT child is used instead. If it has none, control becomes null
  // and nothing is done.
  if (!GetClassNameA(control, className, sizeof className) || lstrcmpiA(className, "EDIT") != 0) {
    control = FindWindowExA(control, nullptr, "EDIT", nullptr);
  }
  if (control) autoComplete(control, kFileSystemOnly);
}

bool BrowseForFolder(HWND owner, const char* title, char* path) {
  IMalloc* shellMalloc = nullptr;
  // The shell allocator is needed to free the item list that the browser returns.
  if (SHGetMalloc(&shellMalloc) != NOERROR || !shellMalloc) return false;
  BROWSEINFOA browse = {};
  browse.hwndOwner = owner;
  browse.lpszTitle = title;
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  bool chosen = false;
  if (LPITEMIDLIST item = SHBrowseForFolderA(&browse)) {
    // The shell writes at most MAX_PATH characters.
    char folder[kNameBufferSize];
    chosen = SHGetPathFromIDListA(item, folder) != FALSE;
    // `path` is written only on success and is left untouched when the user cancels or the item
    // has no file-system path.
    if (chosen) CopyString(path, folder, kNameBufferSize);
    shellMalloc->Free(item);
  }
  shellMalloc->Release();
  return chosen;
}

}  // namespace vnk
