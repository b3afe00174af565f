// Win32 backend: FindFirstFile / FindNextFile, wide on the NT family when a
// wide mask is given.
#include <windows.h>

#include <cstdlib>

#include "base/strings.h"
#include "platform/platform.h"
#include "platform/win32/wide_name.h"

namespace vnk::platform {

using win32::AsWide;

namespace {

// The record a SearchId points at: the find handle and which API family opened it, because
// FindNextFile must be of the same family as FindFirstFile.
struct Search {
  HANDLE handle;
  bool wide;
};

// Puts high in the upper 32 bits: high 1 and low 2 give 0x100000002.
uint64_t Join(DWORD high, DWORD low) { return static_cast<uint64_t>(high) << 32 | low; }
uint64_t Join(const FILETIME& time) { return Join(time.dwHighDateTime, time.dwLowDateTime); }

// A wide entry leaves name empty. The short name is still kept in ANSI, and is cleared when it has
// no ANSI form.
void Fill(const WIN32_FIND_DATAW& data, FoundEntry* entry) {
  entry->isWide = true;
  entry->name[0] = 0;
  CopyString(entry->wideName, reinterpret_cast<const char16_t*>(data.cFileName), sizeof entry->wideName / 2);
  entry->size = Join(data.nFileSizeHigh, data.nFileSizeLow);
  entry->attributes = data.dwFileAttributes;
  entry->creationTime = Join(data.ftCreationTime);
  entry->accessTime = Join(data.ftLastAccessTime);
  entry->writeTime = Join(data.ftLastWriteTime);
  if (!WideToAnsi(reinterpret_cast<const char16_t*>(data.cAlternateFileName), entry->shortName,
                  sizeof entry->shortName)) {
    entry->shortName[0] = 0;
  }
}

// An ANSI entry leaves wideName empty, so isWide tells the caller which name to read.
void Fill(const WIN32_FIND_DATAA& data, FoundEntry* entry) {
  entry->isWide = false;
  CopyString(entry->name, data.cFileName, sizeof entry->name);
  entry->wideName[0] = 0;
  entry->size = Join(data.nFileSizeHigh, data.nFileSizeLow);
  entry->attributes = data.dwFileAttributes;
  entry->creationTime = Join(data.ftCreationTime);
  entry->accessTime = Join(data.ftLastAccessTime);
  entry->writeTime = Join(data.ftLastWriteTime);
  CopyString(entry->shortName, data.cAlternateFileName, sizeof entry->shortName);
}

}  // namespace

// Returns the first match in entry. When nothing matches or the open fails, the record is freed
// here and kNoSearch is returned, so the caller needs SearchEnd only for a real id.
SearchId SearchStart(const char* mask, const char16_t* wideMask, FoundEntry* entry) {
  Search* search = static_cast<Search*>(std::malloc(sizeof(Search)));
  if (!search) return kNoSearch;
  search->wide = win32::UseWide(wideMask);
  if (search->wide) {
    WIN32_FIND_DATAW data;
    search->handle = FindFirstFileW(AsWide(wideMask), &data);
    if (search->handle != INVALID_HANDLE_VALUE) Fill(data, entry);
  } else {
    WIN32_FIND_DATAA data;
    search->handle = FindFirstFileA(mask, &data);
    if (search->handle != INVALID_HANDLE_VALUE) Fill(data, entry);
  }
  if (search->handle == INVALID_HANDLE_VALUE) {
    std::free(search);
    return kNoSearch;
  }
  return reinterpret_cast<SearchId>(search);
}

// Returns false at the end of the listing or on an error, with entry left as it was; kNoSearch is
// refused.
bool SearchContinue(SearchId id, FoundEntry* entry) {
  if (id == kNoSearch) return false;
  Search* search = reinterpret_cast<Search*>(id);
  if (search->wide) {
    WIN32_FIND_DATAW data;
    if (!FindNextFileW(search->handle, &data)) return false;
    Fill(data, entry);
  } else {
    WIN32_FIND_DATAA data;
    if (!FindNextFileA(search->handle, &data)) return false;
    Fill(data, entry);
  }
  return true;
}

// Closes the handle and frees the record, so the id must not be used afterwards. kNoSearch is
// ignored.
void SearchEnd(SearchId id) {
  if (id == kNoSearch) return;
  Search* search = reinterpret_cast<Search*>(id);
  FindClose(search->handle);
  std::free(search);
}

}  // namespace vnk::platform
