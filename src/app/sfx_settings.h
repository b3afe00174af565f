// The settings a run takes from the script in the archive comment and from
// the command line's silent switch.
#pragma once
#include <cstdint>

#include "base/strings.h"

namespace vnk {

struct SfxSettings {
  SfxSettings() = default;
  // The texts are owned.
  ~SfxSettings();
  SfxSettings(const SfxSettings&) = delete;
  SfxSettings& operator=(const SfxSettings&) = delete;

  // 0: dialogs shown; 1: nothing shown unless errors must be read;
  // 2: the dialog is shown but runs by itself.
  int32_t silent = 0;
  bool silentFromCommandLine = false;  // -s or /s was given; the script cannot undo it
  bool tempMode = false;               // extract into a temporary folder removed afterwards
  bool tempDeclined = false;           // the TempMode question was answered No
  // The temporary folder this run made, by its full path; empty until then.
  // Only this folder is removed at the end.
  char tempFolder[kNameBufferSize] = {};
  bool savePath = false;               // remember the chosen destination per Path value
  char* startText = nullptr;           // from the Text commands; owned, freed once shown
  char* licenseText = nullptr;         // from the License command; owned, freed once shown
  // The destination the Path command computed, before a remembered one
  // replaced it; empty without a Path command.
  char pathValue[kNameBufferSize] = {};
};

}  // namespace vnk
