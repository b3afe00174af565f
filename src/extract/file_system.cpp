/*
 * Small operations by name: queries go straight to the platform, with an empty wide name passed as
 * null, and changes go through the run's FileAccess. CreatePath walks a path and makes a folder
 * for each prefix that ends before a separator, without checking the results. SetTimesByName
 * briefly clears a read-only attribute, because the times are set through the name.
 */
#include "extract/file_system.h"

#include <cstring>

#include "support/file_access.h"
#include "support/path_names.h"
#include "support/text_encoding.h"
#include "support/time_record.h"

namespace vnk::FileSystem {

namespace {

const WideChar* WideOrNull(const WideChar* wideName) { return wideName && wideName[0] ? wideName : nullptr; }

}  // namespace

bool Exists(const char* name, const WideChar* wideName) {
  return GetAttributes(name, wideName) != platform::kNoAttributes;
}

uint32_t GetAttributes(const char* name, const WideChar* wideName) {
  return platform::NameGetAttributes(name, WideOrNull(wideName));
}

int CreateFolder(FileAccess& files, const char* name, const WideChar* wideName, uint32_t attributes) {
  const int result = files.CreateFolder(name, wideName);
  // Attributes are given only to a folder this call created, not to one that already existed.
  if (result == 0) files.SetAttributes(name, wideName, attributes);
  return result;
}

void CreatePath(FileAccess& files, const char* name, const WideChar* wideName, bool lastIsFile) {
  // Stored paths split at "\" only; "/" splits here too, since POSIX paths of
  // the shell (the current folder) are written with it.
  bool useWide = wideName && wideName[0];
  char narrowPrefix[kNameBufferSize];
  WideChar widePrefix[kNameBufferSize];
  if (useWide) {
    if (!name) name = "";
    const char* narrowPosition = name;
    for (size_t i = 0; wideName[i] && i < kNameBufferSize; i++) {
      // The separator at index 0 is skipped, so a rooted path never asks for an empty name. For
      // example, "a\b\c" makes "a", then "a\b".
      if (i > 0 && IsPathSeparator(wideName[i])) {
        std::memcpy(widePrefix, wideName, i * sizeof(WideChar));
        widePrefix[i] = 0;
        // While the narrow name lasts, its prefix is cut at the same character count; once it has
        // run out, the prefix is converted from the wide one.
        if (*narrowPosition) {
          // The narrow name steps one character for every unit walked.
          size_t length = static_cast<size_t>(narrowPosition - name);
          std::memcpy(narrowPrefix, name, length);
          narrowPrefix[length] = 0;
        } else if (!WideToAnsi(widePrefix, narrowPrefix, sizeof narrowPrefix)) {
          narrowPrefix[0] = 0;
        }
        CreateFolder(files, narrowPrefix, widePrefix, 0);
      }
      if (*narrowPosition) narrowPosition = NextChar(narrowPosition);
    }
  } else {
    size_t examined = 0;
    // `examined` caps the walk at kNameBufferSize characters.
    for (const char* p = name; *p && examined < kNameBufferSize; p = NextChar(p), examined++) {
      if (p > name && IsPathSeparator(static_cast<unsigned char>(*p))) {
        size_t length = static_cast<size_t>(p - name);
        std::memcpy(narrowPrefix, name, length);
        narrowPrefix[length] = 0;
        CreateFolder(files, narrowPrefix, nullptr, 0);
      }
    }
  }
  if (!lastIsFile) {
    bool endsWithSeparator;
    if (useWide) {
      size_t length = WideLength(wideName);
      endsWithSeparator = length > 0 && IsPathSeparator(wideName[length - 1]);
    } else {
      // After a trailing separator, the loop has already made the last folder, so it is not made
      // twice.
      endsWithSeparator = name[0] && IsPathSeparator(static_cast<unsigned char>(*LastCharacter(name)));
    }
    if (!endsWithSeparator) CreateFolder(files, name, wideName, 0);
  }
}

void SetTimesByName(FileAccess& files, const char* name, const TimeRecord* modification, const TimeRecord* creation,
                    const TimeRecord* access, const WideChar* wideName) {
  // Outside the NT family, no times are set.
  if (!platform::IsNtPlatform()) return;
  const uint32_t attributes = GetAttributes(name, wideName);
  const bool cleared = attributes != platform::kNoAttributes && (attributes & platform::kAttributeReadOnly) &&
                       files.SetAttributes(name, wideName, 0);
  uint64_t values[3];
  const uint64_t* pointers[3] = {};
  const TimeRecord* records[3] = {modification, creation, access};
  for (int i = 0; i < 3; i++) {
    // A pointer stays null for an absent, unset or unconvertible record, so that time is not
    // changed.
    if (records[i] && records[i]->IsSet() && records[i]->ToFileTime(&values[i])) pointers[i] = &values[i];
  }
  // SetTimes takes creation, access and then modification, so the records are passed in a
  // different order.
  files.SetTimes(name, wideName, pointers[1], pointers[2], pointers[0]);
  if (cleared) files.SetAttributes(name, wideName, attributes);
}

void FullPath(const char* name, char* destination, size_t size) {
  if (platform::NameFullPath(name, destination, size)) return;
  // When the platform fails, the name is copied as it is, unless the destination is the same
  // buffer.
  if (destination != name) CopyString(destination, name, size);
}

}  // namespace vnk::FileSystem
