// POSIX backend: the freedesktop places that stand in for the Windows
// shell's special folders. There are no shell links, no shell to notify and
// no deletion at restart here.
#include <errno.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "base/strings.h"
#include "platform/platform.h"
#include "platform/posix/system_path.h"

namespace vnk::platform {

namespace {

// An XDG base folder: the variable when it holds an absolute path (the
// freedesktop rule: relative ones are ignored), otherwise HOME/fallback.
bool BaseFolder(const char* variable, const char* fallback, char* path, size_t size) {
  if (GetEnvironmentValue(variable, path, size) && path[0] == '/') return true;
  char home[kNameBufferSize];
  if (!GetEnvironmentValue("HOME", home, sizeof home) || home[0] != '/') return false;
  CopyString(path, home, size);
  AppendString(path, "/", size);
  AppendString(path, fallback, size);
  return true;
}

// XDG_DESKTOP_DIR="$HOME/Desktop" or ="/absolute/path" in user-dirs.dirs,
// the file the desktop's own tools keep the user's folders in.
bool DesktopFromUserDirs(char* path, size_t size) {
  char config[kNameBufferSize];
  if (!BaseFolder("XDG_CONFIG_HOME", ".config", config, sizeof config)) return false;
  AppendString(config, "/user-dirs.dirs", sizeof config);
  FILE* file = std::fopen(config, "r");
  if (!file) return false;
  char line[kNameBufferSize];
  bool found = false;
  while (!found && std::fgets(line, sizeof line, file)) {
    static const char kKey[] = "XDG_DESKTOP_DIR=\"";
    if (std::strncmp(line, kKey, sizeof kKey - 1) != 0) continue;
    char* value = line + sizeof kKey - 1;
    char* close = std::strchr(value, '"');
    if (!close) continue;
    *close = 0;
    static const char kHome[] = "$HOME";
    if (std::strncmp(value, kHome, sizeof kHome - 1) == 0 && (value[5] == '/' || value[5] == 0)) {
      char home[kNameBufferSize];
      if (!GetEnvironmentValue("HOME", home, sizeof home)) continue;
      CopyString(path, home, size);
      AppendString(path, value + 5, size);
      found = true;
    } else if (value[0] == '/') {
      CopyString(path, value, size);
      found = true;
    }
  }
  std::fclose(file);
  return found;
}

}  // namespace

bool GetSpecialFolder(SpecialFolder folder, char* path, size_t size) {
  path[0] = 0;
  bool known = false;
  switch (folder) {
    case SpecialFolder::Desktop:
      known = DesktopFromUserDirs(path, size) || BaseFolder("XDG_DESKTOP_DIR", "Desktop", path, size);
      break;
    case SpecialFolder::Programs:
    case SpecialFolder::StartMenu:
      known = BaseFolder("XDG_DATA_HOME", ".local/share", path, size);
      if (known) AppendString(path, "/applications", size);
      break;
    case SpecialFolder::Startup:
      known = BaseFolder("XDG_CONFIG_HOME", ".config", path, size);
      if (known) AppendString(path, "/autostart", size);
      break;
  }
  size_t length = std::strlen(path);
  while (length > 1 && path[length - 1] == '/') path[--length] = 0;
  return known && length > 0;
}

bool CreateShellLink(const ShellLink&) { return false; }

void NotifyFolderChanged(const char*) {}

bool DeleteAtRestart(const char*) { return false; }

bool IsWindowsNt4() { return false; }

int NameCreatePrivateFolder(const char* name) {
  SystemPath path(name);
  if (mkdir(path.path, 0700) == 0) return 0;
  return errno == ENOENT || errno == ENOTDIR ? 2 : 1;
}

}  // namespace vnk::platform
