/*
 * Wraps the platform's file access so that each call that changes the file system first checks
 * where its path would land, and aborts the process if that lies outside the allowed folder. A
 * path is made absolute against the current folder, the existing part of its folder is resolved
 * with realpath, and the rest is normalised, so links and ".." in the name cannot point the check
 * at the wrong place. With no allowed folder set, every call passes. Each override checks first
 * and then calls the base FileAccess method.
 */
#include "write_trap.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/native_name.h"

namespace vnk::fuzzing {

namespace {

// "." and ".." applied to an absolute path, repeated "/" folded.
std::string Normalise(const std::string& path) {
  std::vector<std::string> parts;
  size_t at = 0;
  // The <= makes the loop visit the part after the last slash as well; "/a/./b//../c" gives
  // "/a/c".
  while (at <= path.size()) {
    size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    const std::string part = path.substr(at, slash - at);
    if (part == "..") {
      // ".." at the root stays at the root, as the system treats it.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = slash + 1;
  }
  std::string result;
  for (const std::string& part : parts) result += "/" + part;
  // An empty list of parts stands for the root.
  return result.empty() ? "/" : result;
}

// Where the system would put `path`: its folder resolved as far as it
// exists (links followed), the rest applied to that; the last component
// itself is not followed, as the backend replaces a link rather than
// writing through it.
std::string Resolve(const char* path) {
  std::string full = path;
  // A relative path is joined to the current folder; if getcwd fails, the path is taken from the
  // root.
  if (full.empty() || full[0] != '/') {
    char current[PATH_MAX];
    full = std::string(getcwd(current, sizeof current) ? current : "") + "/" + full;
  }
  std::string head = full;
  std::string tail;
  // Moves one component at a time from head to tail until realpath succeeds on head. For
  // "/dest/new/sub/f" where only "/dest" exists, head stops at "/dest", and the result is its real
  // path followed by "new/sub/f".
  for (;;) {
    const size_t slash = head.find_last_of('/');
    if (slash == std::string::npos) return Normalise(full);
    tail = head.substr(slash + 1) + (tail.empty() ? "" : "/" + tail);
    head = head.substr(0, slash);
    char resolved[PATH_MAX];
    // An empty head stands for the root.
    if (realpath(head.empty() ? "/" : head.c_str(), resolved)) return Normalise(std::string(resolved) + "/" + tail);
  }
}

}  // namespace

void TrappedFileAccess::Check(const char* operation, const char* name, const WideChar* wideName) const {
  // Nothing is checked until AllowChangesIn has set a folder.
  if (allowed_.empty()) return;
  platform::posix::NativeName native(name, wideName);
  if (!native.ok) return;  // the backend refuses it without touching anything
  const std::string target = Resolve(native.path);
  // Accepts the folder itself or anything below it; the extra "/" keeps a sibling such as
  // "/tmp/dest2" from matching "/tmp/dest".
  if (target == allowed_ || target.compare(0, allowed_.size() + 1, allowed_ + "/") == 0) return;
  std::fprintf(stderr, "write trap: %s of \"%s\" resolves to %s, outside %s\n", operation, native.path,
               target.c_str(), allowed_.c_str());
  abort();
}

void TrappedFileAccess::AllowChangesIn(const std::string& folder) {
  allowed_.clear();
  if (folder.empty()) return;
  char resolved[PATH_MAX];
  // Resolved once here, so Check compares against the same real form that Resolve produces; if
  // realpath fails, the normalised path as given is used.
  allowed_ = realpath(folder.c_str(), resolved) ? Normalise(resolved) : Normalise(folder);
}

platform::FileId TrappedFileAccess::Open(const char* name, const WideChar* wideName, bool forUpdate, bool shareWrite) {
  // An open for reading only changes nothing, so it is not checked.
  if (forUpdate) Check("open for update", name, wideName);
  return FileAccess::Open(name, wideName, forUpdate, shareWrite);
}

platform::FileId TrappedFileAccess::Create(const char* name, const WideChar* wideName) {
  Check("create", name, wideName);
  return FileAccess::Create(name, wideName);
}

platform::FileId TrappedFileAccess::CreateNew(const char* name, const WideChar* wideName) {
  Check("create new", name, wideName);
  return FileAccess::CreateNew(name, wideName);
}

bool TrappedFileAccess::SetAttributes(const char* name, const WideChar* wideName, uint32_t attributes) {
  Check("attributes", name, wideName);
  return FileAccess::SetAttributes(name, wideName, attributes);
}

bool TrappedFileAccess::Delete(const char* name, const WideChar* wideName) {
  Check("delete", name, wideName);
  return FileAccess::Delete(name, wideName);
}

int TrappedFileAccess::CreateFolder(const char* name, const WideChar* wideName) {
  Check("create folder", name, wideName);
  return FileAccess::CreateFolder(name, wideName);
}

bool TrappedFileAccess::Move(const char* from, const char* to) {
  // Both ends of a move are checked, since either one could lie outside.
  Check("move from", from, nullptr);
  Check("move to", to, nullptr);
  return FileAccess::Move(from, to);
}

bool TrappedFileAccess::Replace(const char* from, const WideChar* fromWide, const char* to, const WideChar* toWide) {
  Check("replace from", from, fromWide);
  // As with Move, the source and the target are each checked before the base call.
  Check("replace", to, toWide);
  return FileAccess::Replace(from, fromWide, to, toWide);
}

bool TrappedFileAccess::SetTimes(const char* name, const WideChar* wideName, const uint64_t* creation,
                                 const uint64_t* access, const uint64_t* modification) {
  Check("times", name, wideName);
  return FileAccess::SetTimes(name, wideName, creation, access, modification);
}

bool TrappedFileAccess::SetUnixMode(const char* name, const WideChar* wideName, uint32_t mode) {
  Check("mode", name, wideName);
  return FileAccess::SetUnixMode(name, wideName, mode);
}

bool TrappedFileAccess::CreateSymbolicLink(const char* name, const WideChar* wideName, const char* target) {
  Check("symbolic link", name, wideName);
  return FileAccess::CreateSymbolicLink(name, wideName, target);
}

bool TrappedFileAccess::SetSecurity(const char* name, const WideChar* wideName, uint32_t information,
                                    const void* descriptor) {
  Check("security", name, wideName);
  return FileAccess::SetSecurity(name, wideName, information, descriptor);
}

platform::AttributeWrite TrappedFileAccess::SetExtendedAttribute(const char* name, const WideChar* wideName,
                                                                 const char* attribute, const void* value,
                                                                 size_t size) {
  Check("extended attribute", name, wideName);
  return FileAccess::SetExtendedAttribute(name, wideName, attribute, value, size);
}

bool TrappedFileAccess::DeleteFolderTree(const char* path) {
  Check("delete tree", path, nullptr);
  return FileAccess::DeleteFolderTree(path);
}

bool TrappedFileAccess::MarkExecutable(const char* name) {
  Check("mark executable", name, nullptr);
  return FileAccess::MarkExecutable(name);
}

int TrappedFileAccess::CreatePrivateFolder(const char* name) {
  Check("create private folder", name, nullptr);
  return FileAccess::CreatePrivateFolder(name);
}

}  // namespace vnk::fuzzing
