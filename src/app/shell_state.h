// The shell's own state for one run of the module (or of a Linux
// self-extractor): the script and what it set, the replacement texts, and
// the start dialog's state. The program makes one beside its Run and hands
// it to the script, the dialogs and the passes over the archive; the run's
// cancel state, error count and password are the Run's. Window and module
// handles are kept as opaque pointers so that the window-free code (and the
// Linux front end) can share this record.
#pragma once
#include <cstdint>

#include "app/sfx_settings.h"
#include "app/text_overrides.h"
#include "base/strings.h"

namespace vnk {

class Run;

struct ShellState {
  explicit ShellState(Run& shellRun) : run(shellRun) {}
  // The script is owned.
  ~ShellState();
  ShellState(const ShellState&) = delete;
  ShellState& operator=(const ShellState&) = delete;

  Run& run;
  SfxSettings settings;
  TextOverrides overrides;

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

}  // namespace vnk
