// A trap for changes outside the extraction's folder, independent of the
// engine's own confinement: the file access of every fuzzed run checks each
// operation that creates, replaces, changes or deletes a name before it
// reaches the system (the engine's confinement runs after it, on the same
// call), and one whose target lies outside the folder stops the process at
// once with the operation and the path, before anything happens to that
// path. So a fuzzer that finds a way out finds it on the first attempt, and
// never lets it do harm on the machine it runs on.
//
// The target is resolved as the system would resolve it: the wide name when
// there is one, "\" as "/", relative to the current folder, with every
// symbolic link among its existing folders followed and "." and ".." applied.
#pragma once
#include <string>

#include "support/file_access.h"

namespace vnk::fuzzing {

class TrappedFileAccess final : public FileAccess {
 public:
  // From now on, changes are allowed inside `folder` (an absolute path) only.
  // An empty folder lifts the trap.
  void AllowChangesIn(const std::string& folder);

  platform::FileId Open(const char* name, const WideChar* wideName, bool forUpdate, bool shareWrite) override;
  platform::FileId Create(const char* name, const WideChar* wideName) override;
  platform::FileId CreateNew(const char* name, const WideChar* wideName) override;
  bool SetAttributes(const char* name, const WideChar* wideName, uint32_t attributes) override;
  bool Delete(const char* name, const WideChar* wideName) override;
  int CreateFolder(const char* name, const WideChar* wideName) override;
  bool Move(const char* from, const char* to) override;
  bool Replace(const char* from, const WideChar* fromWide, const char* to, const WideChar* toWide) override;
  bool SetTimes(const char* name, const WideChar* wideName, const uint64_t* creation, const uint64_t* access,
                const uint64_t* modification) override;
  bool SetUnixMode(const char* name, const WideChar* wideName, uint32_t mode) override;
  bool CreateSymbolicLink(const char* name, const WideChar* wideName, const char* target) override;
  bool SetSecurity(const char* name, const WideChar* wideName, uint32_t information, const void* descriptor) override;
  platform::AttributeWrite SetExtendedAttribute(const char* name, const WideChar* wideName, const char* attribute,
                                                const void* value, size_t size) override;
  bool DeleteFolderTree(const char* path) override;
  bool MarkExecutable(const char* name) override;
  int CreatePrivateFolder(const char* name) override;
  using FileAccess::SetTimes;
  using FileAccess::SetUnixMode;

 private:
  void Check(const char* operation, const char* name, const WideChar* wideName) const;

  std::string allowed_;
};

}  // namespace vnk::fuzzing
