// The installer script's interpreter. The script is read several times, in
// passes tied to moments of a run; each command acts only in its own pass
// (Silent and Overwrite act in every pass, so they hold wherever they stand).
//
//   pass 7  early       start dialog, first: SavePath, TempMode's flags
//   pass 0  dialog      start dialog: Text, Title, Path
//   pass 3  license     license dialog: License
//   pass 1  temp folder start dialog, after the license: TempMode's folder and question
//   pass 5  presetup    Install, before extraction: Presetup
//   pass 2  delete      Install, before extraction: Delete
//   pass 6  shortcut    Install, after extraction, whatever its outcome: Shortcut
//   pass 4  setup       after the start dialog has closed, only after a clean run: Setup
#pragma once
#include <cstddef>

#include "app/script_host.h"

namespace vnk {

struct ShellState;
struct SfxSettings;

enum ScriptPass : int {
  kPassDialog = 0,
  kPassTempFolder = 1,
  kPassDelete = 2,
  kPassLicense = 3,
  kPassSetup = 4,
  kPassPresetup = 5,
  kPassShortcut = 6,
  kPassEarly = 7,
};

// Interprets the whole comment once for `pass`. Its effects are on the
// shell's settings, on its run (a declined TempMode question cancels, the
// Overwrite setting answers the replace question) and on the host. Does
// nothing without a comment. Unknown keywords and malformed values are
// ignored: the script reports nothing. Without the memory for a text the run
// ends (Not enough memory), and the caller finds it ended.
void RunScript(ShellState& shell, ScriptHost& host, const char* comment, ScriptPass pass);

// The destination a Path value names (`destination` is kNameBufferSize bytes):
// ".\x" is x relative to the current folder, "\x" and "d:x" are taken as they
// are, anything else lies under the program-files folder. One enclosing pair
// of double quotes is dropped.
void ComputeDestination(ScriptHost& host, const char* value, char* destination);

// The registry value name a Path destination is remembered under: the
// destination with every ":", "\" and "/" replaced by "%".
void SavedPathValueName(const char* destination, char* valueName, size_t size);

// With SavePath: replaces `path` (kNameBufferSize bytes) by the destination
// remembered for it, when there is one.
void LoadSavedPath(const SfxSettings& settings, ScriptHost& host, char* path);

// With SavePath and a Path command: remembers `destination`, as the user
// left it, for the Path destination.
void SaveDestinationPath(const SfxSettings& settings, ScriptHost& host, const char* destination);

// The first "VnkSFX<n>" in the system's temporary folder that does not exist
// yet (kNameBufferSize bytes). The folder is not created here.
void NextTempFolderName(char* folder);

}  // namespace vnk
