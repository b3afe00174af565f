#include "app/prompts.h"

#include "app/sfx_settings.h"
#include "app/shell_state.h"
#include "app/user_interface.h"
#include "support/strings.h"

namespace vnk {

bool AskPassword(const char* fileName, char* output) {
  // Asked once per process: the first non-empty password serves every later
  // encrypted header and file, also when it turns out wrong for one of them.
  if (!gShellState.password[0] && !ShowPasswordPrompt(fileName, gShellState.password, sizeof gShellState.password)) {
    output[0] = 0;
    gShellState.cancelState = kCancelRequested;
    return false;
  }
  CopyString(output, gShellState.password, kPasswordSize);
  return output[0] != 0;
}

void AskReplace(char* answer, char* name, uint32_t newSize, uint32_t newTime) {
  for (;;) {
    int choice = gSfxSettings.overwriteAll ? kReplaceYes
                 : gSfxSettings.skipAll    ? kReplaceNo
                                           : ShowReplacePrompt(name, newSize, newTime);
    switch (choice) {
      case kReplaceYesToAll:
        gSfxSettings.overwriteAll = true;
        [[fallthrough]];
      case kReplaceYes:
        // A read-only file is replaced too: its attributes are cleared when
        // the new file takes its place, not before (FileHandle::Commit), so a
        // failed extraction leaves it as it was.
        *answer = 'Y';
        return;
      case kReplaceNoToAll:
        gSfxSettings.skipAll = true;
        [[fallthrough]];
      case kReplaceNo:
        *answer = 'N';
        return;
      case kReplaceRename:
        if (ShowRenamePrompt(name)) {
          *answer = 'R';
          return;
        }
        continue;  // the rename was cancelled: the replace question again
      case kReplaceCancel:
        gShellState.cancelState = kCancelRequested;
        *answer = 'C';
        return;
      default:
        return;
    }
  }
}

}  // namespace vnk
