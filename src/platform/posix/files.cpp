// POSIX backend: files, attributes, folders, names and the write confinement.
//
// Windows behaviour the engine relies on is kept: a folder is not opened as a
// file, a read-only file is neither replaced nor deleted, and the target of a
// move must not exist. Names are POSIX names: every byte but "/" and NUL. Attributes map to permissions:
// read-only is "no write bits", and x bits are never touched. Named streams
// are kept as extended attributes; security descriptors are not kept.
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/strings.h"
#include "base/unicode_text.h"
#include "platform/platform.h"
#include "platform/posix/native_name.h"

namespace vnk::platform {

namespace posix {

// The wide name wins when it is present and non-empty. Otherwise the narrow bytes are copied only
// if they fit with their NUL; a null narrow name becomes "". On failure path is left empty.
NativeName::NativeName(const char* name, const char16_t* wideName) {
  if (wideName && wideName[0]) {
    ok = WideToUtf8(wideName, path, sizeof path, 0xFFFD);
  } else {
    size_t length = name ? std::strlen(name) : 0;
    ok = length < sizeof path;
    if (ok) std::memcpy(path, name ? name : "", length + 1);
  }
  if (!ok) {
    path[0] = 0;
    errno = ENAMETOOLONG;
    return;
  }
  // Done after either conversion, so both kinds of name get "/" separators.
  for (char* p = path; *p; p++) {
    if (*p == '\\') *p = '/';
  }
}

// Examples: "a/b/c" gives "c", "c" gives "c", and "a/" gives "", an empty leaf that IsRefusedLeaf
// rejects.
const char* NativeLeaf(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

}  // namespace posix

using posix::NativeLeaf;
using posix::NativeName;

namespace {

// A last component no file can have: empty, or the folder's own "." and "..".
bool IsRefusedLeaf(const char* path) {
  const char* leaf = NativeLeaf(path);
  if (!leaf[0] || std::strcmp(leaf, ".") == 0 || std::strcmp(leaf, "..") == 0) return true;
  return false;
}

// Whether a name may be made or replaced at `path`: a last component no file
// can have fails with EINVAL.
bool MayWriteName(const char* path) {
  if (IsRefusedLeaf(path)) {
    errno = EINVAL;
    return false;
  }
  return true;
}

bool HasWriteBit(const struct stat& info) { return (info.st_mode & S_IWUSR) != 0; }

// umask can only be read by setting it. The second call restores the old value; the 022 is in
// force only between the two calls.
mode_t CurrentUmask() {
  mode_t mask = umask(022);
  umask(mask);
  return mask;
}

timespec ToTimespec(const uint64_t* fileTime) {
  timespec result;
  // A missing time becomes UTIME_OMIT, so futimens and utimensat leave that time unchanged.
  if (!fileTime) {
    result.tv_sec = 0;
    result.tv_nsec = UTIME_OMIT;
    return result;
  }
  // 100-ns ticks since 1601 to seconds and nanoseconds since 1970.
  const int64_t kEpochDifference = 116444736000000000LL;
  int64_t ticks = static_cast<int64_t>(*fileTime) - kEpochDifference;
  int64_t seconds = ticks / 10000000;
  int64_t rest = ticks % 10000000;
  // C++ division truncates toward zero, so a time before 1970 leaves a negative remainder; one
  // second is borrowed to bring it into range. Example: ticks −1 gives seconds −1 and tv_nsec
  // 999,999,900.
  if (rest < 0) rest += 10000000, seconds--;
  result.tv_sec = static_cast<time_t>(seconds);
  result.tv_nsec = static_cast<long>(rest * 100);
  return result;
}

// A FileId is the descriptor itself; FileOpen and the create functions return fd directly.
int Descriptor(FileId file) { return static_cast<int>(file); }

}  // namespace

FileId FileOpen(const char* name, const char16_t* wideName, bool forUpdate, bool /*shareWrite*/) {
  NativeName native(name, wideName);
  if (!native.ok) return kNoFile;
  // O_CLOEXEC keeps the descriptor from being inherited by programs started later.
  int flags = (forUpdate ? O_RDWR : O_RDONLY) | O_CLOEXEC;
  // A file opened for update is changed where it is: never through a link.
  if (forUpdate) flags |= O_NOFOLLOW;
  int fd;
  do fd = open(native.path, flags);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return kNoFile;
  struct stat info;
  // A folder can be opened read-only, so it is caught after open and closed; the caller gets
  // EISDIR as on Windows.
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    close(fd);
    errno = EISDIR;
    return kNoFile;
  }
#ifdef POSIX_FADV_SEQUENTIAL
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
  return fd;
}

FileId FileCreate(const char* name, const char16_t* wideName) {
  NativeName native(name, wideName);
  if (!native.ok) return kNoFile;
  if (!MayWriteName(native.path)) return kNoFile;
  struct stat info;
  // lstat sees a link as a link, so the checks below apply to the entry at the name and not to its
  // target.
  if (lstat(native.path, &info) == 0) {
    if (S_ISLNK(info.st_mode)) {
      // A link in the file's place is replaced, never written through.
      if (unlink(native.path) != 0) return kNoFile;
    } else if (S_ISDIR(info.st_mode)) {
      errno = EISDIR;
      return kNoFile;
    } else if (S_ISREG(info.st_mode) && !HasWriteBit(info)) {
      errno = EACCES;
      return kNoFile;
    }
  }
  int fd;
  // O_NOFOLLOW makes open fail if a link reappears at the name after the unlink above, instead of
  // writing through it. Mode 0666 is reduced by the umask.
  do fd = open(native.path, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  return fd < 0 ? kNoFile : fd;
}

FileId FileCreateNew(const char* name, const char16_t* wideName) {
  NativeName native(name, wideName);
  if (!native.ok) return kNoFile;
  if (!MayWriteName(native.path)) return kNoFile;
  int fd;
  // O_EXCL fails with EEXIST whenever the name exists, a link included, so the file is always
  // newly made.
  do fd = open(native.path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  return fd < 0 ? kNoFile : fd;
}

bool FileClose(FileId file) { return close(Descriptor(file)) == 0; }

bool FileRead(FileId file, void* buffer, uint32_t count, uint32_t* done) {
  ssize_t result;
  do result = read(Descriptor(file), buffer, count);
  while (result < 0 && errno == EINTR);
  *done = result > 0 ? static_cast<uint32_t>(result) : 0;
  return result >= 0;
}

bool FileWrite(FileId file, const void* buffer, uint32_t count, uint32_t* done) {
  const char* data = static_cast<const char*>(buffer);
  uint32_t written = 0;
  // write may take fewer bytes than asked, so the loop continues until all are written. On failure
  // done tells how many bytes did reach the file.
  while (written < count) {
    ssize_t result = write(Descriptor(file), data + written, count - written);
    if (result < 0 && errno == EINTR) continue;
    if (result <= 0) {
      // A write that takes nothing is reported as a full disk.
      if (result == 0) errno = ENOSPC;
      *done = written;
      return false;
    }
    written += static_cast<uint32_t>(result);
  }
  *done = written;
  return true;
}

bool FileSeek(FileId file, int64_t offset, int origin, int64_t* position) {
  // Origin 0 is the start and 1 the current position; any other value counts from the end.
  int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
  off_t result = lseek(Descriptor(file), static_cast<off_t>(offset), whence);
  if (result < 0) return false;
  if (position) *position = result;
  return true;
}

bool FileTruncate(FileId file) {
  // The file is cut at the current position, so the caller seeks first to choose the new length.
  off_t position = lseek(Descriptor(file), 0, SEEK_CUR);
  return position >= 0 && ftruncate(Descriptor(file), position) == 0;
}

bool FileSetTimes(FileId file, const uint64_t* /*creation*/, const uint64_t* access, const uint64_t* modification) {
  // The creation time is ignored. With neither of the other two given, no call is made.
  if (!access && !modification) return true;
  timespec times[2] = {ToTimespec(access), ToTimespec(modification)};
  return futimens(Descriptor(file), times) == 0;
}

FileKind FileKindOf(FileId file) {
  struct stat info;
  if (fstat(Descriptor(file), &info) != 0) return FileKind::Unknown;
  if (S_ISCHR(info.st_mode)) return FileKind::Character;
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return FileKind::Pipe;
  // Regular files, folders and anything not matched above are all reported as Disk.
  return FileKind::Disk;
}

bool FileIdentityOf(FileId file, FileIdentity* identity) {
  struct stat info;
  if (fstat(Descriptor(file), &info) != 0) return false;
  *identity = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
  return true;
}

bool NameIdentityOf(const char* name, const char16_t* wideName, FileIdentity* identity) {
  NativeName native(name, wideName);
  struct stat info;
  // stat follows links here, unlike NameGetAttributes, so a link's identity is that of its target.
  if (!native.ok || stat(native.path, &info) != 0) return false;
  *identity = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
  return true;
}

uint32_t NameGetAttributes(const char* name, const char16_t* wideName) {
  NativeName native(name, wideName);
  struct stat info;
  if (!native.ok || lstat(native.path, &info) != 0) return kNoAttributes;
  uint32_t attributes = 0;
  // A link reports as a reparse point, plus Directory when its target is a folder. It never gets
  // ReadOnly, because a link's own permission bits are not consulted.
  if (S_ISLNK(info.st_mode)) {
    attributes |= kAttributeReparsePoint;
    struct stat target;
    if (stat(native.path, &target) == 0 && S_ISDIR(target.st_mode)) attributes |= kAttributeDirectory;
  } else if (S_ISDIR(info.st_mode)) {
    attributes |= kAttributeDirectory;
  } else if (S_ISREG(info.st_mode)) {
    attributes |= kAttributeArchive;
  } else {
    attributes |= kAttributeDevice;  // a device, a pipe or a socket
  }
  if (!HasWriteBit(info) && !S_ISLNK(info.st_mode)) attributes |= kAttributeReadOnly;
  return attributes;
}

bool NameSetAttributes(const char* name, const char16_t* wideName, uint32_t attributes) {
  NativeName native(name, wideName);
  if (!native.ok) return false;
  struct stat info;
  if (lstat(native.path, &info) != 0) return false;
  if (S_ISLNK(info.st_mode)) {
    errno = EPERM;  // the link itself has no permissions to change
    return false;
  }
  mode_t mode = info.st_mode & 07777;
  if (attributes & kAttributeReadOnly) {
    mode &= ~static_cast<mode_t>(0222);
  } else if (!(mode & S_IWUSR)) {
    // Clearing read-only restores owner write plus the group and other write bits the umask
    // allows. Example: mode 0444 with umask 022 gives 0444 | 0200 | 0200 = 0644.
    mode |= S_IWUSR | (0222 & ~CurrentUmask());
  }
  // When the mode would not change, chmod is skipped and the call succeeds.
  return mode == (info.st_mode & 07777) || chmod(native.path, mode) == 0;
}

bool NameDelete(const char* name, const char16_t* wideName) {
  NativeName native(name, wideName);
  if (!native.ok) return false;
  struct stat info;
  if (lstat(native.path, &info) != 0) return false;
  if (S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    return false;
  }
  // A read-only regular file is refused with EACCES rather than unlinked, since POSIX would allow
  // the unlink.
  if (S_ISREG(info.st_mode) && !HasWriteBit(info)) {
    errno = EACCES;
    return false;
  }
  return unlink(native.path) == 0;
}

int NameCreateFolder(const char* name, const char16_t* wideName) {
  NativeName native(name, wideName);
  if (!native.ok) return 1;
  if (!MayWriteName(native.path) || mkdir(native.path, 0777) != 0) {
    // Returns 0 on success, 2 when a folder on the way is missing, and 1 for any other failure.
    return errno == ENOENT || errno == ENOTDIR ? 2 : 1;
  }
  return 0;
}

bool NameMove(const char* from, const char* to) {
  NativeName source(from, nullptr);
  NativeName target(to, nullptr);
  if (!source.ok || !target.ok) return false;
  if (!MayWriteName(target.path)) return false;
  struct stat info;
  // Any entry at the target blocks the move, even a dangling link, because lstat does not follow
  // it; otherwise rename would silently replace it.
  if (lstat(target.path, &info) == 0) {
    errno = EEXIST;
    return false;
  }
  return rename(source.path, target.path) == 0;
}

bool NameAcceptsFile(const char* name, const char16_t* wideName) {
  NativeName native(name, wideName);
  if (!native.ok) return false;
  if (!MayWriteName(native.path)) return false;
  struct stat info;
  // A missing name accepts a new file; any other lstat failure refuses it.
  if (lstat(native.path, &info) != 0) return errno == ENOENT;
  if (S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    return false;
  }
  if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
    errno = EINVAL;  // data is never written into a device or a pipe
    return false;
  }
  return true;
}

bool NameReplace(const char* from, const char16_t* fromWide, const char* to, const char16_t* toWide) {
  NativeName source(from, fromWide);
  NativeName target(to, toWide);
  if (!source.ok || !target.ok) return false;
  if (!MayWriteName(target.path)) return false;
  struct stat info;
  if (lstat(target.path, &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      errno = EISDIR;
      return false;
    }
    if (S_ISREG(info.st_mode) && !HasWriteBit(info)) {
      errno = EACCES;
      return false;
    }
  }
  // rename() swaps the directory entry: a link at `to` is replaced, never
  // followed, and every other name of the old file keeps the old contents.
  return rename(source.path, target.path) == 0;
}

bool NameSetTimes(const char* name, const char16_t* wideName, const uint64_t* /*creation*/, const uint64_t* access,
                  const uint64_t* modification) {
  NativeName native(name, wideName);
  if (!native.ok) return false;
  timespec times[2] = {ToTimespec(access), ToTimespec(modification)};
  // AT_SYMLINK_NOFOLLOW sets the times of a link itself, not of its target.
  return utimensat(AT_FDCWD, native.path, times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool NameFullPath(const char* name, char* destination, size_t size) {
  NativeName native(name, nullptr);
  // An empty name fails; below, the path is never empty.
  if (!native.ok || !native.path[0]) return false;
  char joined[8192];
  if (native.path[0] == '/') {
    CopyString(joined, native.path, sizeof joined);
  } else {
    // A relative name is joined to the current folder. Overlong results are cut by AppendString.
    if (!getcwd(joined, sizeof joined)) return false;
    AppendString(joined, "/", sizeof joined);
    AppendString(joined, native.path, sizeof joined);
  }
  // Lexical clean-up as GetFullPathName does it: "." and ".." components and
  // doubled separators go; nothing is resolved on disk.
  char result[8192];
  size_t used = 0;
  const char* p = joined;
  while (*p) {
    while (*p == '/') p++;
    const char* end = p;
    while (*end && *end != '/') end++;
    size_t length = static_cast<size_t>(end - p);
    if (length == 0) break;
    if (length == 1 && p[0] == '.') {
    } else if (length == 2 && p[0] == '.' && p[1] == '.') {
      while (used > 0 && result[used - 1] != '/') used--;
      if (used > 0) used--;
    } else {
      // Room is needed for the "/", the component and the final NUL.
      if (used + length + 2 > sizeof result) return false;
      result[used++] = '/';
      std::memcpy(result + used, p, length);
      used += length;
    }
    p = end;
  }
  if (used == 0) result[used++] = '/';
  // A trailing "/" in the given name is kept in the result, as in "dir/" giving "/cwd/dir/".
  if (native.path[std::strlen(native.path) - 1] == '/' && result[used - 1] != '/') result[used++] = '/';
  result[used] = 0;
  if (used + 1 > size) return false;
  std::memcpy(destination, result, used + 1);
  return true;
}

StreamStore NamedStreamStore() { return StreamStore::ExtendedAttributes; }

bool KeepsSecurityDescriptors() { return false; }

bool WindowsNameRules() { return false; }

namespace {

// Only the nine permission bits are taken, so setuid, setgid and sticky bits are dropped; the
// umask then removes more. Example: 0755 with umask 027 gives 0750.
mode_t PermissionBits(uint32_t mode) { return static_cast<mode_t>(mode & 0777) & ~CurrentUmask(); }

}  // namespace

bool KeepsUnixMetadata() { return true; }

bool NameResolvedPath(const char* name, char* destination, size_t size) {
  NativeName native(name, nullptr);
  char resolved[PATH_MAX];
  // realpath resolves every link and fails for a missing path. A result that does not fit in size
  // together with its NUL fails.
  if (!native.ok || !realpath(native.path, resolved) || std::strlen(resolved) >= size) return false;
  std::memcpy(destination, resolved, std::strlen(resolved) + 1);
  return true;
}

bool FileSetUnixMode(FileId file, uint32_t mode) { return fchmod(Descriptor(file), PermissionBits(mode)) == 0; }

bool NameSetUnixMode(const char* name, const char16_t* wideName, uint32_t mode) {
  NativeName native(name, wideName);
  if (!native.ok) return false;
  struct stat info;
  if (lstat(native.path, &info) != 0) return false;
  if (S_ISLNK(info.st_mode)) {
    errno = EPERM;  // a link has no permissions of its own to change
    return false;
  }
  return chmod(native.path, PermissionBits(mode)) == 0;
}

bool NameCreateSymbolicLink(const char* name, const char16_t* wideName, const char* target) {
  NativeName native(name, wideName);
  if (!native.ok) return false;
  return MayWriteName(native.path) && symlink(target, native.path) == 0;
}

int64_t NameReadSymbolicLink(const char* name, char* target, size_t size) {
  NativeName native(name, nullptr);
  if (!native.ok || size == 0) return -1;
  const ssize_t length = readlink(native.path, target, size);
  // readlink adds no NUL. A length equal to size may be cut short, so it fails, and one byte
  // always remains for the terminator.
  if (length < 0 || static_cast<size_t>(length) >= size) return -1;
  target[length] = 0;
  return length;
}

bool SparseByDefault() { return true; }

bool NameSetSecurity(const char*, const char16_t*, uint32_t, const void*) {
  errno = ENOTSUP;
  return false;
}

AttributeWrite NameSetExtendedAttribute(const char* name, const char16_t* wideName, const char* attribute,
                                        const void* value, size_t size) {
  NativeName native(name, wideName);
  if (!native.ok) return AttributeWrite::Failed;
  // lsetxattr works on a link itself and never on its target.
  if (lsetxattr(native.path, attribute, value, size, 0) == 0) return AttributeWrite::Written;
  // Refused means the file system has no extended attributes at all; Failed covers every other
  // error.
  return errno == ENOTSUP || errno == EOPNOTSUPP ? AttributeWrite::Refused : AttributeWrite::Failed;
}

int64_t NameListExtendedAttributes(const char* name, char* list, size_t size) {
  NativeName native(name, nullptr);
  if (!native.ok) return -1;
  ssize_t result = llistxattr(native.path, list, size);
  // A file system without extended attributes lists none rather than failing.
  if (result < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP)) return 0;
  return result;
}

int64_t NameGetExtendedAttribute(const char* name, const char* attribute, void* value, size_t size) {
  NativeName native(name, nullptr);
  if (!native.ok) return -1;
  return lgetxattr(native.path, attribute, value, size);
}

bool PrepareWriteConfinement(const char* folder, const char16_t* wideFolder, WriteConfinement* confinement) {
  confinement->active = false;
  // No folder given means no confinement, and ChangeStaysInside then allows everything.
  if (!(folder && folder[0]) && !(wideFolder && wideFolder[0])) return true;
  NativeName native(folder, wideFolder);
  static_assert(sizeof confinement->root >= PATH_MAX, "room for a resolved path");
  // The root is stored fully resolved, so the folder must exist now. Later checks compare resolved
  // paths against it.
  if (!native.ok || !realpath(native.path, confinement->root)) return false;
  confinement->active = true;
  return true;
}

bool ChangeStaysInside(const WriteConfinement& confinement, const char* name, const char16_t* wideName) {
  if (!confinement.active) return true;
  NativeName native(name, wideName);
  if (!native.ok) return false;
  const char* path = native.path;
  // A last component of "", "." or ".." would change a folder itself and is refused.
  if (IsRefusedLeaf(path)) {
    errno = EACCES;
    return false;
  }
  const char* leaf = NativeLeaf(path);
  char parent[4096];
  const size_t parentLength = static_cast<size_t>(leaf - path);
  // parentLength includes the "/". Examples: "name" gives ".", "/name" gives "/", and "a/b/name"
  // gives "a/b".
  if (parentLength == 0) {
    std::strcpy(parent, ".");
  } else if (parentLength == 1) {
    std::strcpy(parent, "/");
  } else {
    std::memcpy(parent, path, parentLength - 1);
    parent[parentLength - 1] = 0;
  }
  // Every symbolic link on the way is followed: the folder the entry would
  // really be made in must be the confinement folder or lie below it.
  char resolved[PATH_MAX];
  // Only the parent is resolved, and it must exist. A link as the last component is judged by the
  // folder it sits in.
  if (!realpath(parent, resolved)) return false;
  const size_t rootLength = std::strlen(confinement.root);
  // Prefix test with a boundary. Root "/srv/a" accepts "/srv/a" and "/srv/a/x" but not "/srv/ab";
  // a root of "/" (rootLength 1) contains every path.
  const bool inside = std::strncmp(resolved, confinement.root, rootLength) == 0 &&
                      (resolved[rootLength] == 0 || resolved[rootLength] == '/' || rootLength == 1);
  if (!inside) errno = EACCES;
  return inside;
}

}  // namespace vnk::platform
