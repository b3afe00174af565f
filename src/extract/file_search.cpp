/*
 * Wraps the platform's search calls so that each entry found comes back as a FindData that carries
 * both a narrow and a wide full name. StartSearch chooses which name form to search with and fills
 * in the first entry. LookupFile uses it once and ends the search at once. FileSearch keeps the
 * search id between calls to Next and starts a new search whenever `first` is set, which SetMask
 * does. FillFindData joins the folder part of the searched name to the name found, and turns the
 * platform's UTC times into local records and a DOS time.
 */
#include "extract/file_search.h"

#include <cstring>

#include "support/path_names.h"
#include "support/text_encoding.h"

namespace vnk {

namespace {

// Fills the FindData of a found entry: its name is the searched name with the
// name part replaced by what was found.
void FillFindData(const char* searched, const WideChar* wideSearched, const platform::FoundEntry& entry,
                  FindData* data) {
  // The found name is joined to the folder part in the form the platform returned; the other form
  // is converted from it and is left empty when the conversion fails.
  if (entry.isWide) {
    FolderPart(wideSearched, data->wideName, kNameBufferSize);
    size_t used = WideLength(data->wideName);
    CopyString(data->wideName + used, entry.wideName, kNameBufferSize - used);
    if (!WideToAnsi(data->wideName, data->name, sizeof data->name)) data->name[0] = 0;
  } else {
    FolderPart(searched, data->name, sizeof data->name);
    AppendString(data->name, entry.name, sizeof data->name);
    if (!AnsiToWide(data->name, data->wideName, kNameBufferSize)) data->wideName[0] = 0;
  }
  data->size = entry.size;
  data->attributes = entry.attributes;
  data->isFolder = (entry.attributes & platform::kAttributeDirectory) != 0;
  CopyString(data->shortName, entry.shortName, sizeof data->shortName);
  data->creationTime = entry.creationTime;
  data->accessTime = entry.accessTime;
  data->writeTime = entry.writeTime;
  // Each record is reset first, so it starts unset before FromFileTime fills it from this entry's
  // time.
  data->modified = TimeRecord();
  data->created = TimeRecord();
  data->accessed = TimeRecord();
  data->modified.FromFileTime(entry.writeTime);
  data->created.FromFileTime(entry.creationTime);
  data->accessed.FromFileTime(entry.accessTime);
  data->dosTime = data->modified.AsDosTime();
  // A wide name that is plain ASCII is cleared, as FindData requires.
  if (IsPlainAscii(data->wideName)) data->wideName[0] = 0;
}

// Starts a search: on the NT family with the wide name (converted from the
// narrow one when none is given), otherwise with the narrow name.
platform::SearchId StartSearch(const char* name, const WideChar* wideName, FindData* data) {
  WideChar converted[kNameBufferSize];
  char narrow[kNameBufferSize];
  const WideChar* wide = nullptr;
  const char* narrowName = name;
  // On the NT family the wide name drives the search. Elsewhere the narrow name is used, and it is
  // converted from the wide one only when no narrow name was given.
  if (platform::IsNtPlatform()) {
    if (wideName && wideName[0]) {
      wide = wideName;
    } else if (AnsiToWide(name, converted, kNameBufferSize)) {
      wide = converted;
    }
  } else if ((!name || !name[0]) && wideName && WideToAnsi(wideName, narrow, sizeof narrow)) {
    narrowName = narrow;
  }
  char narrowSearched[kNameBufferSize];
  // SearchStart always gets a narrow name, and it is empty when nothing converts.
  if (!narrowName || !narrowName[0]) {
    if (!wide || !WideToAnsi(wide, narrowSearched, sizeof narrowSearched)) narrowSearched[0] = 0;
    narrowName = narrowSearched;
  }
  platform::FoundEntry entry;
  platform::SearchId search = platform::SearchStart(narrowName, wide, &entry);
  if (search == platform::kNoSearch) return search;
  WideChar wideSearched[kNameBufferSize];
  // FillFindData needs a wide searched name for its folder part whenever the platform returns a
  // wide entry.
  if (!wide) {
    if (!AnsiToWide(narrowName, wideSearched, kNameBufferSize)) wideSearched[0] = 0;
    wide = wideSearched;
  }
  FillFindData(narrowName, wide, entry, data);
  return search;
}

}  // namespace

bool LookupFile(const char* name, const WideChar* wideName, FindData* findData) {
  // A name with wildcards could match several entries, so it is refused here.
  if (HasWildcards(name, wideName)) return false;
  platform::SearchId search = StartSearch(name, wideName, findData);
  if (search == platform::kNoSearch) return false;
  // Only the first entry matters here, so the search is closed at once.
  platform::SearchEnd(search);
  return true;
}

FileSearch::~FileSearch() {
  if (search != platform::kNoSearch) platform::SearchEnd(search);
}

void FileSearch::SetMask(const char* newMask, const WideChar* newWideMask) {
  CopyString(mask, newMask, sizeof mask);
  if (newWideMask && newWideMask[0]) {
    CopyString(wideMask, newWideMask, kNameBufferSize);
  } else if (!AnsiToWide(mask, wideMask, kNameBufferSize)) {
    wideMask[0] = 0;
  }
  first = true;
}

bool FileSearch::Next(FindData* findData) {
  if (!mask[0] && !wideMask[0]) return false;
  for (;;) {
    if (first) {
      // A search still open from an earlier mask is ended before the new one starts.
      if (search != platform::kNoSearch) platform::SearchEnd(search);
      search = StartSearch(mask, wideMask, findData);
      first = false;
      if (search == platform::kNoSearch) return false;
    } else {
      if (search == platform::kNoSearch) return false;
      platform::FoundEntry entry;
      if (!platform::SearchContinue(search, &entry)) {
        platform::SearchEnd(search);
        search = platform::kNoSearch;
        return false;
      }
      const WideChar* wide = wideMask;
      WideChar converted[kNameBufferSize];
      // wideMask is empty only when SetMask could not convert the mask, and the conversion is
      // tried again here.
      if (!wide[0]) {
        if (!AnsiToWide(mask, converted, kNameBufferSize)) converted[0] = 0;
        wide = converted;
      }
      FillFindData(mask, wide, entry, findData);
    }
    const char* part = NamePart(findData->name);
    // "." and ".." make the loop fetch the next entry, so a folder that holds only those ends with
    // false.
    if (std::strcmp(part, ".") != 0 && std::strcmp(part, "..") != 0) return true;
  }
}

}  // namespace vnk
