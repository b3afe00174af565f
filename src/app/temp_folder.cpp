#include "app/temp_folder.h"

#include <cstring>

#include "app/sfx_settings.h"
#include "extract/path_names.h"
#include "platform/platform.h"
#include "support/strings.h"

namespace vnk {

bool IsTempFolderName(const char* folder) {
  const int prefixLength = static_cast<int>(sizeof kTempFolderPrefix - 1);
  const char* name = NamePart(folder);
  return std::strlen(name) >= static_cast<size_t>(prefixLength) &&
         CompareNoCaseN(name, kTempFolderPrefix, prefixLength) == 0;
}

void RemoveTempFolder() {
  char folder[kNameBufferSize];
  if (!platform::GetCurrentFolder(folder, sizeof folder)) return;
  if (gSfxSettings.tempDeclined || !IsTempFolderName(folder)) return;
  platform::SetCurrentFolder("..");
  platform::DeleteFolderTree(folder);
}

}  // namespace vnk
