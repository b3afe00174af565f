#include "extract/create_output.h"

#include "extract/file_search.h"
#include "extract/file_system.h"
#include "support/file.h"
#include "support/file_access.h"
#include "support/format_text.h"
#include "support/output_file.h"
#include "support/path_names.h"
#include "support/prompts.h"
#include "support/run.h"

namespace vnk {

namespace {

// `name` with its name part replaced by `newNamePart`.
void ReplaceNamePart(const char* name, const char* newNamePart, char* result) {
  const size_t folderLength = static_cast<size_t>(NamePart(name) - name);
  CopyString(result, name, folderLength + 1 < kNameBufferSize ? folderLength + 1 : kNameBufferSize);
  AppendString(result, newNamePart, kNameBufferSize);
}

// A free temporary name in the folder of `name`: "rtmp" and a number.
bool FreeTemporaryName(const char* name, char* temporary) {
  for (int number = 0; number < 10000; number += 123) {
    char part[16];
    FormatText(part, sizeof part, "rtmp%d", number);
    ReplaceNamePart(name, part, temporary);
    if (!FileSystem::Exists(temporary)) return true;
  }
  return false;
}

// The user's new name: a bare name stays in the folder of the old one; a
// name with a folder part is taken as typed.
void ApplyRename(char* name, const char* typed) {
  char renamed[kNameBufferSize];
  if (NamePart(typed) == typed) {
    ReplaceNamePart(name, typed, renamed);
  } else {
    CopyString(renamed, typed, sizeof renamed);
  }
  CopyString(name, renamed, kNameBufferSize);
}

}  // namespace

bool ResolveShortNameConflict(FileAccess& files, const char* name, const WideChar* wideName) {
  FindData found;
  if (!LookupFile(name, wideName, &found)) return false;
  const char* longPart = NamePart(found.name);
  if (!*longPart || !found.shortName[0]) return false;
  if (CompareNoCase(longPart, found.shortName) == 0) return false;
  if (CompareNoCase(NamePart(name), found.shortName) != 0) return false;

  char longPath[kNameBufferSize];
  ReplaceNamePart(name, longPart, longPath);
  return MoveAwayAndBack(files, longPath, name);
}

bool MoveAwayAndBack(FileAccess& files, const char* longPath, const char* name) {
  char temporary[kNameBufferSize];
  if (!FreeTemporaryName(name, temporary)) return false;
  if (!files.Move(longPath, temporary)) return false;
  // While the file is away, `name` is held so that the file gets another alias.
  File reservation(files);
  const bool reserved = !FileSystem::Exists(name) && reservation.Create(name);
  bool back = files.Move(temporary, longPath);
  if (reserved) {
    reservation.Close();
    files.Delete(name, nullptr);
  }
  // The user's file never stays under the temporary name: with the
  // reservation gone from its way, once more.
  if (!back) back = files.Move(temporary, longPath);
  return back;
}

bool CreateOutputFile(Run& run, OutputFile* file, char* name, WideChar* wideName, uint32_t newTime,
                      uint64_t newSize, bool* userDeclined) {
  if (userDeclined) *userDeclined = false;
  bool shortNameTried = false;
  while (FileSystem::Exists(name, wideName)) {
    if (!shortNameTried) {
      shortNameTried = true;
      if (ResolveShortNameConflict(run.files, name, wideName)) continue;
    }
    char asked[kNameBufferSize];
    CopyString(asked, name, sizeof asked);
    char answer = 0;
    AskReplace(run, &answer, asked, static_cast<uint32_t>(newSize), newTime);
    if (answer == 'Y') break;
    if (answer == 'R') {
      ApplyRename(name, asked);
      if (wideName) wideName[0] = 0;
      continue;
    }
    if (answer == 'C') return run.End(ExitCode::Cancelled);
    // 'N', or no question could be asked at all (asking again would never
    // end): the existing file is kept.
    if (userDeclined) *userDeclined = true;
    return false;
  }
  if (file) {
    // The file is written beside an existing one, which it replaces only
    // when it is complete (OutputFile::Commit): a failed extraction never
    // costs the user the old file.
    if (file->CreateStaged(name, wideName)) return true;
    FileSystem::CreatePath(run.files, name, wideName, true);
    return file->CreateStaged(name, wideName);
  }
  run.files.SetAttributes(name, wideName, 0);
  FileSystem::CreatePath(run.files, name, wideName, true);
  return run.files.Delete(name, wideName);
}

}  // namespace vnk
