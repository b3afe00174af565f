#include "support/prompts.h"

#include "base/strings.h"
#include "support/memory.h"
#include "support/run_state.h"
#include "support/user_interface.h"

namespace vnk {

bool AskPassword(const char* fileName) {
  // Asked once per process: the first non-empty password serves every later
  // encrypted header and file, also when it turns out wrong for one of them.
  if (!gRunState.password[0] && !ShowPasswordPrompt(fileName, gRunState.password, sizeof gRunState.password)) {
    WipeMemory(gRunState.password, sizeof gRunState.password);
    gRunState.cancelState = kCancelRequested;
    return false;
  }
  return gRunState.password[0] != 0;
}

void AskReplace(char* answer, char* name, uint32_t newSize, uint32_t newTime) {
  for (;;) {
    int choice = gRunState.overwriteAll ? kReplaceYes
                 : gRunState.skipAll    ? kReplaceNo
                                           : ShowReplacePrompt(name, newSize, newTime);
    switch (choice) {
      case kReplaceYesToAll:
        gRunState.overwriteAll = true;
        [[fallthrough]];
      case kReplaceYes:
        // A read-only file is replaced too: its attributes are cleared when
        // the new file takes its place, not before (FileHandle::Commit), so a
        // failed extraction leaves it as it was.
        *answer = 'Y';
        return;
      case kReplaceNoToAll:
        gRunState.skipAll = true;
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
        gRunState.cancelState = kCancelRequested;
        *answer = 'C';
        return;
      default:
        return;
    }
  }
}

}  // namespace vnk
