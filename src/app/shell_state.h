// The shell's own state, one process-wide instance (the run's cancel state,
// error count and password are the engine's: support/run_state.h). Every field starts
// zeroed or empty. Window and module handles are kept as opaque pointers so
// that the window-free code (and the Linux front end) can share this record.
#pragma once
#include <cstdint>

#include "base/strings.h"
#include "support/run_state.h"

namespace vnk {

struct ShellState {
  void* instance = nullptr;
  void* mainWindow = nullptr;   // the start dialog while it exists
  void* promptOwner = nullptr;  // the start dialog, never cleared: owns the write-retry prompt
  bool logStarted = false;
  bool closeMode = false;   // Install has become "Close"
  bool extracting = false;
  bool terminated = false;  // a terminating error waits for the user to close the dialog
  char modulePath[kNameBufferSize] = {};
  char commandTail[kNameBufferSize] = {};
  char* comment = nullptr;  // the script, NUL-terminated; null without a comment
  int32_t commentLength = 0;
  void* icon = nullptr;
  void* bitmap = nullptr;
  void* richEditModules[2] = {};
};

extern ShellState gShellState;

}  // namespace vnk
