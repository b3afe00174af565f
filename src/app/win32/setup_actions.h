// The script's Setup and Presetup commands in the module: the program is
// started through the shell and, for Presetup and in TempMode, waited for.
// Deletion (delete_matching.h) and shortcuts (shortcuts.h) are portable.
#pragma once

namespace vnk {

struct ShellState;

// `command` is the script's value buffer (kScriptLineSize bytes), which is
// changed in place: the command tail is appended and the program split off.
void RunProgram(ShellState& shell, char* command, bool isPresetup);

}  // namespace vnk
