#include "app/temp_folder.h"

#include "app/script.h"
#include "app/sfx_settings.h"
#include "base/strings.h"
#include "extract/file_system.h"
#include "platform/platform.h"
#include "support/path_names.h"

namespace vnk {

namespace {

// Names taken between choosing and making a folder are a race with another
// run; a few more tries settle it, an endless loop would hide a failure.
constexpr int kTempFolderTries = 100;

// Makes the folder, new, for this run alone; it is not entered yet.
bool MakeNewTempFolder(char* folder) {
  FileSystem::CreatePath(folder, nullptr, true);
  for (int i = 0; i < kTempFolderTries; i++) {
    if (platform::NameCreatePrivateFolder(folder) == 0) return true;
    if (!FileSystem::Exists(folder)) return false;
    NextTempFolderName(folder);
  }
  return false;
}

}  // namespace

bool MakeAndEnterDestination(char* destination) {
  if (!gSfxSettings.tempMode || gSfxSettings.tempFolder[0]) {
    FileSystem::CreatePath(destination, nullptr, false);
    return platform::SetCurrentFolder(destination);
  }
  if (!MakeNewTempFolder(destination)) return false;
  if (!platform::SetCurrentFolder(destination) ||
      !platform::GetCurrentFolder(gSfxSettings.tempFolder, sizeof gSfxSettings.tempFolder)) {
    platform::DeleteFolderTree(destination);
    gSfxSettings.tempFolder[0] = 0;
    return false;
  }
  return true;
}

void RemoveTempFolder() {
  if (!gSfxSettings.tempFolder[0]) return;
  // A folder cannot be removed while it is the current one.
  char parent[kNameBufferSize];
  CopyString(parent, gSfxSettings.tempFolder, sizeof parent);
  RemoveNamePart(parent);
  platform::SetCurrentFolder(parent);
  platform::DeleteFolderTree(gSfxSettings.tempFolder);
  gSfxSettings.tempFolder[0] = 0;
}

}  // namespace vnk
