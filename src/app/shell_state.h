// The run state of the shell, one process-wide instance. Every field starts
// zeroed or empty. Window and module handles are kept as opaque pointers so
// that the window-free code (and the Linux front end) can share this record.
#pragma once
#include <cstdint>

#include "support/strings.h"

namespace vnk {

// cancelState values.
constexpr int32_t kRunning = 0;
// The user cancelled or declined (license, temporary-folder question, Cancel in
// a prompt, Cancel during a run after errors were logged).
constexpr int32_t kCancelRequested = 1;
// The start dialog is closing or the module is ending.
constexpr int32_t kClosing = 2;

struct ShellState {
  void* instance = nullptr;
  void* mainWindow = nullptr;   // the start dialog while it exists
  void* promptOwner = nullptr;  // the start dialog, never cleared: owns the write-retry prompt
  int32_t cancelState = kRunning;
  int32_t errorCount = 0;  // error lines logged, plus failures counted without a line
  bool logStarted = false;
  bool closeMode = false;   // Install has become "Close"
  bool extracting = false;
  bool terminated = false;  // a terminating error waits for the user to close the dialog
  char modulePath[kNameBufferSize] = {};
  char commandTail[kNameBufferSize] = {};
  char password[kPasswordSize] = {};
  char* comment = nullptr;  // the script, NUL-terminated; null without a comment
  int32_t commentLength = 0;
  void* icon = nullptr;
  void* bitmap = nullptr;
  void* richEditModules[2] = {};
};

extern ShellState gShellState;

}  // namespace vnk
