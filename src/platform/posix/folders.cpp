// POSIX backend: current, temporary and deleted folders. Engine paths use
// "\" as their separator; it becomes "/" here, at the system call.
#include <ftw.h>
#include <unistd.h>

#include <cstdio>

#include "base/strings.h"
#include "platform/platform.h"
#include "platform/posix/system_path.h"

namespace vnk::platform {

bool GetCurrentFolder(char* path, size_t size) {
  if (!getcwd(path, size)) {
    path[0] = 0;
    return false;
  }
  return true;
}

bool SetCurrentFolder(const char* path) {
  SystemPath system(path);
  return chdir(system.path) == 0;
}

bool GetTempFolder(char* path, size_t size) {
  if (!GetEnvironmentValue("TMPDIR", path, size) || !path[0]) CopyString(path, "/tmp", size);
  return true;
}

namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

}  // namespace

bool DeleteFolderTree(const char* path) {
  SystemPath system(path);
  // Depth first, never following symbolic links out of the tree.
  return nftw(system.path, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

}  // namespace vnk::platform
