// The settings a run takes from the script in the archive comment and from
// the command line's silent switch.
#pragma once
#include <cstdint>

namespace vnk {

struct SfxSettings {
  // 0: dialogs shown; 1: nothing shown unless errors must be read;
  // 2: the dialog is shown but runs by itself.
  int32_t silent = 0;
  bool silentFromCommandLine = false;  // -s or /s was given; the script cannot undo it
  bool overwriteAll = false;           // existing files are replaced without asking
  bool skipAll = false;                // existing files are skipped without asking
  bool tempMode = false;               // extract into a temporary folder removed afterwards
  bool tempDeclined = false;           // the TempMode question was answered No
};

extern SfxSettings gSfxSettings;

}  // namespace vnk
