// The small file-system operations by name that the extraction and
// the shell use. Each takes a narrow name and an optional wide one (the
// dual-name rule). None of them reports errors; CreateOutputFile and the
// short-name repair live with the extraction (output_file.h).
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/strings.h"
#include "platform/platform.h"

namespace vnk {

struct TimeRecord;

namespace FileSystem {

bool Exists(const char* name, const WideChar* wideName = nullptr);
// The attributes, or 0xFFFFFFFF when the name does not exist.
uint32_t GetAttributes(const char* name, const WideChar* wideName = nullptr);
inline bool IsFolderAttribute(uint32_t attributes) {
  return attributes != platform::kNoAttributes && (attributes & platform::kAttributeDirectory) != 0;
}
bool SetAttributes(const char* name, const WideChar* wideName, uint32_t attributes);
bool ClearAttributes(const char* name, const WideChar* wideName = nullptr);
// The permission bits of a Unix mode; false where the system keeps none.
bool SetUnixMode(const char* name, const WideChar* wideName, uint32_t mode);
bool Delete(const char* name, const WideChar* wideName = nullptr);
// 0 created, 1 failed, 2 failed because a parent folder is missing.
int CreateFolder(const char* name, const WideChar* wideName, uint32_t attributes);
// Creates every folder named by the path, from the outermost in; the last
// component too unless `lastIsFile`.
void CreatePath(const char* name, const WideChar* wideName, bool lastIsFile);
// A folder's times (null or unset records are left as they are). The
// optional wide name (dual-name rule) lets folders with names outside the
// ANSI code page get their times too.
void SetTimesByName(const char* name, const TimeRecord* modification, const TimeRecord* creation = nullptr,
                    const TimeRecord* access = nullptr, const WideChar* wideName = nullptr);
// The full path; the name itself when that fails.
void FullPath(const char* name, char* destination, size_t size = kNameBufferSize);

// Confines every change to the file system (creating, replacing, changing
// and deleting files and folders, through FileHandle or FileSystem) to the
// given folder and below, symbolic links and junctions on the way included;
// null lifts it. The extraction sets it to its destination for the whole
// run. False when the folder cannot be resolved.
bool ConfineChangesTo(const char* folder, const WideChar* wideFolder = nullptr);

}  // namespace FileSystem

}  // namespace vnk
