// Looking up one existing file (LookupFile) and enumerating the
// entries that match a mask (FileSearch).
#pragma once
#include <cstdint>

#include "base/strings.h"
#include "platform/platform.h"
#include "support/time_record.h"

namespace vnk {

struct FindData {
  char name[kNameBufferSize];          // folder part of the searched name + found name
  WideChar wideName[kNameBufferSize];  // the same; empty when plain ASCII
  uint64_t size;
  uint32_t attributes;
  bool isFolder;
  TimeRecord modified, created, accessed;  // local times
  uint32_t dosTime;                        // modification time in DOS form
  uint64_t creationTime, accessTime, writeTime;  // as the search returned them (UTC)
  char shortName[16];                      // the 8.3 alias, empty when none
};

// True with the entry of one existing file or folder; false for a name with
// wildcards or one that does not exist.
bool LookupFile(const char* name, const WideChar* wideName, FindData* findData);

class FileSearch {
 public:
  FileSearch() = default;
  ~FileSearch();
  FileSearch(const FileSearch&) = delete;
  FileSearch& operator=(const FileSearch&) = delete;

  // The narrow mask; its wide form is taken from `wideMask` when given and
  // not empty, otherwise converted from the narrow one (never a wide mask
  // stored earlier, which would search the old mask again).
  void SetMask(const char* mask, const WideChar* wideMask = nullptr);
  // The next entry, "." and ".." left out; false at the end.
  bool Next(FindData* findData);

  char mask[kNameBufferSize] = {};
  WideChar wideMask[kNameBufferSize] = {};
  bool first = true;
  platform::SearchId search = platform::kNoSearch;
};

}  // namespace vnk
