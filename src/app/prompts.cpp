#include "app/prompts.h"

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

}  // namespace vnk
