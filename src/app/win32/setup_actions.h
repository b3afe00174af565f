// What the script's Setup, Presetup, Delete and Shortcut commands do to the
// system: run programs, delete files of the destination before extraction,
// create shortcuts after it. All run with the destination as the current
// folder.
#pragma once

namespace vnk {

// `command` is the script's value buffer (kScriptLineSize bytes), which the
// runner may change in place. A Presetup program is waited for.
void RunProgram(char* command, bool isPresetup);
// Deletes what matches `mask` (wildcards allowed) in the current folder.
void DeleteMatching(const char* mask);
// Fields: place, target with arguments, subfolder, description, name, icon.
void CreateShortcutFromFields(const char* const fields[6]);

}  // namespace vnk
