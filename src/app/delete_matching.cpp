#include "app/delete_matching.h"

#include <cstring>

#include "extract/file_search.h"
#include "extract/file_system.h"
#include "platform/platform.h"
#include "support/file_access.h"
#include "support/format_text.h"
#include "support/message_log.h"
#include "support/message_text.h"
#include "support/path_names.h"
#include "support/run.h"
#include "support/text_encoding.h"

namespace vnk {

namespace {

// The current folder is a drive's or a share's root (or the system's root):
// a wildcard there must not sweep away whole folders.
bool IsRootFolder(const char* folder) {
  char root[kNameBufferSize];
  PathRoot(folder, root, sizeof root);
  if (!root[0] || !IsPathSeparator(static_cast<unsigned char>(*LastCharacter(root)))) {
    AppendString(root, "\\", sizeof root);
  }
  const size_t length = std::strlen(folder);
  return !(length >= 4 && std::strlen(root) < length);
}

// Moves a file that cannot be deleted (it is in use) to the first free
// "NAME.N.tmp" and has that deleted at the next restart.
void MoveAside(FileAccess& files, const char* name) {
  char aside[kNameBufferSize];
  // Room for ".", ten digits and ".tmp": a cut name would never be free.
  if (std::strlen(name) + 16 > sizeof aside) return;
  for (int n = 0;; n++) {
    FormatText(aside, sizeof aside, "%s.%d.tmp", name, n);
    if (!FileSystem::Exists(aside)) break;
  }
  if (files.Move(name, aside)) platform::DeleteAtRestart(aside);
}

// Deletes one matching entry; false when the whole command is to end.
bool DeleteEntry(FileAccess& files, const FindData& entry, bool inRootFolder, bool maskHasWildcards) {
  const WideChar* wideName = entry.wideName[0] ? entry.wideName : nullptr;
  // Inside the confinement this fails for an entry that really lies outside
  // the destination (reached through a link): such a folder is left alone.
  const bool cleared = files.SetAttributes(entry.name, wideName, 0);
  if (entry.isFolder && !platform::IsWindowsNt4()) {
    if (inRootFolder && maskHasWildcards) return false;
    if (cleared) files.DeleteFolderTree(entry.name);
  }
  if (FileSystem::Exists(entry.name, wideName) && !files.Delete(entry.name, wideName)) MoveAside(files, entry.name);
  return true;
}

}  // namespace

void DeleteMatching(Run& run, const char* mask) {
  if (!mask[0]) return;
  if (!IsPathInsideFolder(mask)) {
    // The error line skips the Setup programs; the exit code says the
    // installation was not done as its script asked.
    LogError(run, run.Text(kTextDeleteOutsideDestination), mask);
    run.SetExitCode(ExitCode::Warning);
    return;
  }
  char folder[kNameBufferSize];
  if (!platform::GetCurrentFolder(folder, sizeof folder)) return;
  char fullMask[kNameBufferSize];
  CopyString(fullMask, folder, sizeof fullMask);
  if (!IsPathSeparator(static_cast<unsigned char>(*LastCharacter(fullMask)))) {
    AppendString(fullMask, "\\", sizeof fullMask);
  }
  if (std::strlen(fullMask) + std::strlen(mask) + 1 > sizeof fullMask) return;
  AppendString(fullMask, mask, sizeof fullMask);

  const bool inRootFolder = IsRootFolder(folder);
  const bool maskHasWildcards = HasWildcards(mask);
  FileAccess& files = run.files;
  const bool confined = files.ConfineTo(folder);
  FileSearch search;
  search.SetMask(fullMask);
  FindData entry;
  while (search.Next(&entry) && DeleteEntry(files, entry, inRootFolder, maskHasWildcards)) {
  }
  if (confined) files.LiftConfinement();
}

}  // namespace vnk
