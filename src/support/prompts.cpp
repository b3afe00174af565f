#include "support/prompts.h"

#include "base/strings.h"
#include "vnk/front_end.h"
#include "support/memory.h"
#include "support/run.h"

namespace vnk {

bool AskPassword(Run& run, const char* fileName) {
  // Asked once per run: the first non-empty password serves every later
  // encrypted header and file, also when it turns out wrong for one of them.
  if (!run.password[0] && !run.frontEnd.ShowPasswordPrompt(fileName, run.password, sizeof run.password)) {
    WipeMemory(run.password, sizeof run.password);
    run.cancelState = kCancelRequested;
    return false;
  }
  return run.password[0] != 0;
}

void AskReplace(Run& run, char* answer, char* name, uint32_t newSize, uint32_t newTime) {
  for (;;) {
    int choice = run.overwriteAll ? kReplaceYes
                 : run.skipAll    ? kReplaceNo
                                  : run.frontEnd.ShowReplacePrompt(name, newSize, newTime);
    switch (choice) {
      case kReplaceYesToAll:
        run.overwriteAll = true;
        [[fallthrough]];
      case kReplaceYes:
        // A read-only file is replaced too: its attributes are cleared when
        // the new file takes its place, not before (FileHandle::Commit), so a
        // failed extraction leaves it as it was.
        *answer = 'Y';
        return;
      case kReplaceNoToAll:
        run.skipAll = true;
        [[fallthrough]];
      case kReplaceNo:
        *answer = 'N';
        return;
      case kReplaceRename:
        if (run.frontEnd.ShowRenamePrompt(name)) {
          *answer = 'R';
          return;
        }
        continue;  // the rename was cancelled: the replace question again
      case kReplaceCancel:
        run.cancelState = kCancelRequested;
        *answer = 'C';
        return;
      default:
        return;
    }
  }
}

}  // namespace vnk
