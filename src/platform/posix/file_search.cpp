// POSIX backend: FindFirstFile and FindNextFile over a folder. The name part
// of the mask may hold "*" and "?", matched without regard to case ("*.*"
// matches every name); a mask without them looks up that one name. Entries
// come back as narrow (UTF-8) names; there are no short names.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/strings.h"
#include "base/unicode_text.h"
#include "platform/platform.h"
#include "platform/posix/native_name.h"

namespace vnk::platform {

using posix::NativeName;

namespace {

// State behind a SearchId, which is this malloc'd block cast to the handle, so only SearchEnd may
// release it. folderPath keeps the mask's folder with its trailing "/", or is empty for the
// current folder; pattern is the mask's last component.
struct Search {
  DIR* folder;  // null for a lookup of a single name
  char folderPath[4096];
  char pattern[1024];
};

// Converts seconds and nanoseconds since 1970 into 100-ns ticks since 1601. Example: tv_sec 1,
// tv_nsec 500 gives 10,000,005 ticks plus kEpochDifference.
uint64_t ToFileTime(const timespec& time) {
  const int64_t kEpochDifference = 116444736000000000LL;
  return static_cast<uint64_t>(static_cast<int64_t>(time.tv_sec) * 10000000 + time.tv_nsec / 100 + kEpochDifference);
}

// Recursive match. A run of "*" collapses into one, and the rest of the pattern is then tried at
// each character boundary of the name. It steps over whole UTF-8 characters, so a match never
// starts inside a sequence. Example: "*.TXT" against "a.txt" fails at "a.txt" and then matches at
// ".txt", because case is folded.
bool MatchPattern(const char* pattern, const char* name) {
  if (!*pattern) return !*name;
  if (*pattern == '*') {
    while (*pattern == '*') pattern++;
    if (!*pattern) return true;
    for (const char* rest = name;; ) {
      if (MatchPattern(pattern, rest)) return true;
      if (!*rest) return false;
      size_t length;
      DecodeUtf8(rest, &length);
      rest += length;
    }
  }
  if (!*name) return false;
  size_t patternLength, nameLength;
  uint32_t p = DecodeUtf8(pattern, &patternLength);
  uint32_t n = DecodeUtf8(name, &nameLength);
  // "?" takes exactly one character, not one byte, so it also matches a multi-byte "é".
  if (p != '?' && FoldUpper(p) != FoldUpper(n)) return false;
  return MatchPattern(pattern + patternLength, name + nameLength);
}

bool Matches(const char* pattern, const char* name) {
  // Special case: "*.*" is taken to match every name, including names without a dot, which plain
  // matching would reject.
  if (std::strcmp(pattern, "*.*") == 0) return true;
  return MatchPattern(pattern, name);
}

bool Fill(const char* folderPath, const char* name, FoundEntry* entry) {
  char full[8192];
  CopyString(full, folderPath, sizeof full);
  if (full[0] && full[std::strlen(full) - 1] != '/') AppendString(full, "/", sizeof full);
  AppendString(full, name, sizeof full);
  struct stat info;
  // lstat describes a link itself, not its target. A name that vanished after readdir makes Fill
  // fail, and NextMatch then skips that entry.
  if (lstat(full, &info) != 0) return false;
  entry->isWide = false;
  CopyString(entry->name, name, sizeof entry->name);
  entry->wideName[0] = 0;
  entry->size = S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0;
  entry->attributes = NameGetAttributes(full, nullptr);
  entry->writeTime = ToFileTime(info.st_mtim);
  entry->accessTime = ToFileTime(info.st_atim);
  entry->creationTime = entry->writeTime;  // no creation time is kept
  entry->shortName[0] = 0;
  return true;
}

bool NextMatch(Search* search, FoundEntry* entry) {
  if (!search->folder) return false;
  while (dirent* found = readdir(search->folder)) {
    if (Matches(search->pattern, found->d_name) && Fill(search->folderPath, found->d_name, entry)) return true;
  }
  // An exhausted folder reports ENOENT, the same error as a lookup that finds nothing.
  errno = ENOENT;
  return false;
}

}  // namespace

SearchId SearchStart(const char* mask, const char16_t* wideMask, FoundEntry* entry) {
  NativeName native(mask, wideMask);
  if (!native.ok) return kNoSearch;
  Search* search = static_cast<Search*>(std::malloc(sizeof(Search)));
  if (!search) return kNoSearch;
  search->folder = nullptr;
  const char* leaf = posix::NativeLeaf(native.path);
  size_t folderLength = static_cast<size_t>(leaf - native.path);
  std::memcpy(search->folderPath, native.path, folderLength);
  search->folderPath[folderLength] = 0;
  CopyString(search->pattern, leaf, sizeof search->pattern);
  bool found;
  // A mask without wildcards looks up that one name. folder stays null, so SearchContinue then
  // returns false at once.
  if (!std::strpbrk(leaf, "*?")) {
    found = leaf[0] && Fill(search->folderPath, leaf, entry);
    if (!found) errno = ENOENT;
  } else {
    search->folder = opendir(folderLength ? search->folderPath : ".");
    found = search->folder && NextMatch(search, entry);
  }
  if (!found) {
    // errno is saved because closedir and free inside SearchEnd may change it, and the caller must
    // see the error of the search.
    int error = errno;
    SearchEnd(reinterpret_cast<SearchId>(search));
    errno = error;
    return kNoSearch;
  }
  return reinterpret_cast<SearchId>(search);
}

bool SearchContinue(SearchId id, FoundEntry* entry) {
  if (id == kNoSearch) return false;
  return NextMatch(reinterpret_cast<Search*>(id), entry);
}

void SearchEnd(SearchId id) {
  if (id == kNoSearch) return;
  Search* search = reinterpret_cast<Search*>(id);
  if (search->folder) closedir(search->folder);
  std::free(search);
}

}  // namespace vnk::platform
