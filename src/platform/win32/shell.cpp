// Win32 backend: the shell's special folders, shell links (the shell-link
// object saved through IPersistFile), change notices, and deletion at the
// next restart.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstring>

#include "base/strings.h"
#include "platform/platform.h"

namespace vnk::platform {

namespace {

// Maps the engine's folder choice to a shell CSIDL. Desktop breaks out of the switch to the
// desktop-directory id, and so does any value outside the listed cases, so some folder id is
// always returned.
int FolderId(SpecialFolder folder) {
  switch (folder) {
    case SpecialFolder::Programs:
      return CSIDL_PROGRAMS;
    case SpecialFolder::StartMenu:
      return CSIDL_STARTMENU;
    case SpecialFolder::Startup:
      return CSIDL_STARTUP;
    case SpecialFolder::Desktop:
      break;
  }
  return CSIDL_DESKTOPDIRECTORY;
}

// Sets the link's fields and saves it; the object is the caller's.
bool SaveLink(IShellLinkA* shellLink, const ShellLink& link) {
  // The target is set unconditionally. A null description is stored as an empty one, the icon and
  // arguments only when given, and the working folder only when it is non-empty.
  shellLink->SetPath(link.target);
  shellLink->SetDescription(link.description ? link.description : "");
  if (link.iconFile) shellLink->SetIconLocation(link.iconFile, 0);
  if (link.arguments) shellLink->SetArguments(link.arguments);
  if (link.workingFolder && link.workingFolder[0]) shellLink->SetWorkingDirectory(link.workingFolder);
  IPersistFile* file = nullptr;
  // The link is written through its IPersistFile interface; without that interface nothing is
  // saved and the result is false.
  if (FAILED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) return false;
  bool saved = false;
  // The shell takes the name as UTF-16, at most MAX_PATH characters.
  WCHAR widePath[MAX_PATH];
  // With a length of -1 the terminator is converted too; a name whose UTF-16 form would exceed
  // MAX_PATH makes the conversion return 0, so the link is not saved at all rather than saved
  // under a cut name.
  if (MultiByteToWideChar(CP_ACP, 0, link.linkPath, -1, widePath, MAX_PATH) > 0) {
    saved = SUCCEEDED(file->Save(widePath, TRUE));
  }
  // The persist interface is released whether or not Save worked; the link object itself stays
  // with the caller.
  file->Release();
  return saved;
}

}  // namespace

bool GetSpecialFolder(SpecialFolder folder, char* path, size_t size) {
  // Emptied first so that every failing return leaves an empty string.
  path[0] = 0;
  LPITEMIDLIST items = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, FolderId(folder), &items)) || !items) return false;
  // The shell writes at most MAX_PATH characters.
  char found[MAX_PATH] = {};
  const bool known = SHGetPathFromIDListA(items, found) && found[0];
  IMalloc* shellMalloc = nullptr;
  // The item list was allocated by the shell and is handed back to the shell's allocator before
  // any of the returns below.
  if (SUCCEEDED(SHGetMalloc(&shellMalloc)) && shellMalloc) {
    shellMalloc->Free(items);
    shellMalloc->Release();
  }
  // A path that does not fit with its terminator fails instead of being cut.
  if (!known || std::strlen(found) + 1 > size) return false;
  CopyString(path, found, size);
  size_t length = std::strlen(path);
  // A trailing backslash is dropped except on a drive root: a path ending in "Desktop\" loses it,
  // while "C:\" (length 3) keeps it.
  if (length > 3 && path[length - 1] == '\\') path[length - 1] = 0;
  return true;
}

bool CreateShellLink(const ShellLink& link) {
  // OLE is started for this one link and stopped again before returning; if it cannot start, no
  // link is made.
  if (FAILED(OleInitialize(nullptr))) return false;
  IShellLinkA* shellLink = nullptr;
  bool saved = false;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(&shellLink)))) {
    // SaveLink does not own the object, so it is released here after saving.
    saved = SaveLink(shellLink, link);
    shellLink->Release();
  }
  OleUninitialize();
  return saved;
}

// Tells the shell that the folder's contents changed, so open views of it refresh, for example
// after a link is added.
void NotifyFolderChanged(const char* folder) { SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHA, folder, nullptr); }

bool DeleteAtRestart(const char* name) {
  // Delayed deletion is only attempted on the NT family; elsewhere the result is false without any
  // call.
  return IsNtPlatform() && MoveFileExA(name, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
}

// Asked anew on each call, unlike the cached IsNtPlatform; true only for NT with major version 4.
bool IsWindowsNt4() {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion == 4;
}

int NameCreatePrivateFolder(const char* name) {
  // Returns 0 when created, 2 when part of the path is missing, and 1 for any other failure, such
  // as an existing name.
  if (CreateDirectoryA(name, nullptr)) return 0;
  DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 2 : 1;
}

}  // namespace vnk::platform
