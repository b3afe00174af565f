// POSIX backend: current, temporary and deleted folders, unnamed temporary files. Engine paths use
// "\" as their separator; it becomes "/" here, at the system call.
#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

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

std::FILE* OpenAnonymousFile(const char* folder) {
  int file = open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (file < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // A file system without unnamed files: a named one, unlinked at once.
    char name[kNameBufferSize];
    if (std::snprintf(name, sizeof name, "%s/vnkXXXXXX", folder) >= static_cast<int>(sizeof name)) {
      errno = ENAMETOOLONG;
      return nullptr;
    }
    file = mkostemp(name, O_CLOEXEC);
    if (file >= 0) unlink(name);
  }
  if (file < 0) return nullptr;
  std::FILE* stream = fdopen(file, "w+b");
  if (!stream) close(file);
  return stream;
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
