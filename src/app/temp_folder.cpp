#include "app/temp_folder.h"

#include <cstring>

#include "app/sfx_settings.h"
#include "platform/platform.h"
#include "support/strings.h"

namespace vnk {

namespace {

// The part of a path after its last "\" or "/".
const char* LastComponent(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; p++) {
    if (*p == '\\' || *p == '/') name = p + 1;
  }
  return name;
}

}  // namespace

bool IsTempFolderName(const char* folder) {
  const int prefixLength = static_cast<int>(sizeof kTempFolderPrefix - 1);
  const char* name = LastComponent(folder);
  return std::strlen(name) >= static_cast<size_t>(prefixLength) &&
         platform::CompareNoCaseN(name, kTempFolderPrefix, prefixLength) == 0;
}

void RemoveTempFolder() {
  char folder[kNameBufferSize];
  if (!platform::GetCurrentFolder(folder, sizeof folder)) return;
  if (gSfxSettings.tempDeclined || !IsTempFolderName(folder)) return;
  platform::SetCurrentFolder("..");
  platform::DeleteFolderTree(folder);
}

}  // namespace vnk
