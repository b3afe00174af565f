// The small file-system operations by name that the extraction and the shell
// use. Each takes a narrow name and an optional wide one (the dual-name
// rule). None of them reports errors. Those that change something go
// through the run's FileAccess, and so stay inside its confinement; the
// others only ask the system. CreateOutputFile and the short-name repair
// live with the extraction (create_output.h).
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/strings.h"
#include "platform/platform.h"

namespace vnk {

class FileAccess;
struct TimeRecord;

namespace FileSystem {

bool Exists(const char* name, const WideChar* wideName = nullptr);
// The attributes, or 0xFFFFFFFF when the name does not exist.
uint32_t GetAttributes(const char* name, const WideChar* wideName = nullptr);
inline bool IsFolderAttribute(uint32_t attributes) {
  return attributes != platform::kNoAttributes && (attributes & platform::kAttributeDirectory) != 0;
}
// 0 created, 1 failed, 2 failed because a parent folder is missing. A folder
// made gets `attributes`.
int CreateFolder(FileAccess& files, const char* name, const WideChar* wideName, uint32_t attributes);
// Creates every folder named by the path, from the outermost in; the last
// component too unless `lastIsFile`.
void CreatePath(FileAccess& files, const char* name, const WideChar* wideName, bool lastIsFile);
// A folder's times (null or unset records are left as they are). The
// optional wide name (dual-name rule) lets folders with names outside the
// ANSI code page get their times too.
void SetTimesByName(FileAccess& files, const char* name, const TimeRecord* modification,
                    const TimeRecord* creation = nullptr, const TimeRecord* access = nullptr,
                    const WideChar* wideName = nullptr);
// The full path; the name itself when that fails.
void FullPath(const char* name, char* destination, size_t size = kNameBufferSize);

}  // namespace FileSystem

}  // namespace vnk
