#include "app/temp_folder.h"

#include "app/script.h"
#include "app/shell_state.h"
#include "base/strings.h"
#include "extract/file_system.h"
#include "platform/platform.h"
#include "support/file_access.h"
#include "support/path_names.h"
#include "support/run.h"

namespace vnk {

namespace {

// Names taken between choosing and making a folder are a race with another
// run; a few more tries settle it, an endless loop would hide a failure.
constexpr int kTempFolderTries = 100;

// Makes the folder, new, for this run alone; it is not entered yet.
bool MakeNewTempFolder(FileAccess& files, char* folder) {
  FileSystem::CreatePath(files, folder, nullptr, true);
  for (int i = 0; i < kTempFolderTries; i++) {
    if (files.CreatePrivateFolder(folder) == 0) return true;
    if (!FileSystem::Exists(folder)) return false;
    NextTempFolderName(folder);
  }
  return false;
}

}  // namespace

bool MakeAndEnterDestination(ShellState& shell, char* destination) {
  SfxSettings& settings = shell.settings;
  FileAccess& files = shell.run.files;
  if (!settings.tempMode || settings.tempFolder[0]) {
    FileSystem::CreatePath(files, destination, nullptr, false);
    return platform::SetCurrentFolder(destination);
  }
  if (!MakeNewTempFolder(files, destination)) return false;
  if (!platform::SetCurrentFolder(destination) ||
      !platform::GetCurrentFolder(settings.tempFolder, sizeof settings.tempFolder)) {
    files.DeleteFolderTree(destination);
    settings.tempFolder[0] = 0;
    return false;
  }
  return true;
}

void RemoveTempFolder(ShellState& shell) {
  char* folder = shell.settings.tempFolder;
  if (!folder[0]) return;
  // A folder cannot be removed while it is the current one.
  char parent[kNameBufferSize];
  CopyString(parent, folder, sizeof parent);
  RemoveNamePart(parent);
  platform::SetCurrentFolder(parent);
  shell.run.files.DeleteFolderTree(folder);
  folder[0] = 0;
}

}  // namespace vnk
