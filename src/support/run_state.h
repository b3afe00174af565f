// The state of the current run that the engine keeps for every front end:
// whether it was cancelled, how many errors it logged, the answers to the
// replace question that hold for the rest of the run, and its password.
#pragma once
#include <cstdint>

#include "base/strings.h"

namespace vnk {

// cancelState values.
constexpr int32_t kRunning = 0;
// The user cancelled or declined (license, temporary-folder question, Cancel in
// a prompt, Cancel during a run after errors were logged).
constexpr int32_t kCancelRequested = 1;
// The start dialog is closing or the module is ending.
constexpr int32_t kClosing = 2;

struct RunState {
  int32_t cancelState = kRunning;
  int32_t errorCount = 0;    // error lines logged, plus failures counted without a line
  bool overwriteAll = false;  // existing files are replaced without asking
  bool skipAll = false;       // existing files are skipped without asking
  // The password entered or given for the run: asked once, used for every
  // encrypted header and file after it.
  char password[kPasswordSize] = {};
};

extern RunState gRunState;

}  // namespace vnk
