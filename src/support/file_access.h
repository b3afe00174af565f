// Every operation of a run on files: reading and writing open files, and
// everything that creates, replaces, changes or deletes a name. The engine
// makes these calls through a run's FileAccess only, never straight to the
// platform, so that
//   - the run's write confinement holds for all of them: while a folder is
//     set (ConfineTo), a change outside it fails with an access error before
//     the system is asked;
//   - a test can make one of them fail on purpose, and a fuzzer can watch
//     them, by overriding it in a class of its own (calling this one for
//     what it does not change).
// Questions that change nothing (attributes, identities, searches) go to the
// platform directly.
//
// The names and results are those of the platform's functions (platform.h).
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/strings.h"
#include "platform/platform.h"

namespace vnk {

class FileAccess {
 public:
  FileAccess() = default;
  virtual ~FileAccess() = default;
  FileAccess(const FileAccess&) = delete;
  FileAccess& operator=(const FileAccess&) = delete;

  // Confines every change to `folder` and below (symbolic links and
  // junctions on the way included). False when the folder cannot be
  // resolved: nothing is confined then.
  bool ConfineTo(const char* folder, const WideChar* wideFolder = nullptr);
  void LiftConfinement() { confinement_.active = false; }
  bool IsConfined() const { return confinement_.active; }

  // Open files.
  virtual platform::FileId Open(const char* name, const WideChar* wideName, bool forUpdate, bool shareWrite);
  virtual platform::FileId Create(const char* name, const WideChar* wideName);
  virtual platform::FileId CreateNew(const char* name, const WideChar* wideName);
  virtual bool Close(platform::FileId file);
  virtual bool Read(platform::FileId file, void* buffer, uint32_t count, uint32_t* done);
  virtual bool Write(platform::FileId file, const void* buffer, uint32_t count, uint32_t* done);
  virtual bool Seek(platform::FileId file, int64_t offset, int origin, int64_t* position);
  virtual bool Truncate(platform::FileId file);
  virtual bool SetTimes(platform::FileId file, const uint64_t* creation, const uint64_t* access,
                        const uint64_t* modification);
  virtual bool SetUnixMode(platform::FileId file, uint32_t mode);

  // Names.
  virtual bool SetAttributes(const char* name, const WideChar* wideName, uint32_t attributes);
  virtual bool Delete(const char* name, const WideChar* wideName);
  // 0 created, 1 failed, 2 failed because a parent folder is missing.
  virtual int CreateFolder(const char* name, const WideChar* wideName);
  virtual bool Move(const char* from, const char* to);
  virtual bool AcceptsFile(const char* name, const WideChar* wideName);
  virtual bool Replace(const char* from, const WideChar* fromWide, const char* to, const WideChar* toWide);
  virtual bool SetTimes(const char* name, const WideChar* wideName, const uint64_t* creation, const uint64_t* access,
                        const uint64_t* modification);
  virtual bool SetUnixMode(const char* name, const WideChar* wideName, uint32_t mode);
  virtual bool CreateSymbolicLink(const char* name, const WideChar* wideName, const char* target);
  virtual bool SetSecurity(const char* name, const WideChar* wideName, uint32_t information, const void* descriptor);
  virtual platform::AttributeWrite SetExtendedAttribute(const char* name, const WideChar* wideName,
                                                        const char* attribute, const void* value, size_t size);
  virtual bool DeleteFolderTree(const char* path);
  virtual bool MarkExecutable(const char* name);
  virtual int CreatePrivateFolder(const char* name);

 protected:
  // Whether a change to the name stays inside the confinement; false with
  // the platform's last-error value set.
  bool Allowed(const char* name, const WideChar* wideName) const;

 private:
  platform::WriteConfinement confinement_;
};

}  // namespace vnk
