// This version of the module accepts the script's Setup, Presetup, Delete and
// Shortcut lines in their passes but does not carry them out yet.
#include "app/win32/setup_actions.h"

namespace vnk {

void RunProgram(char* command, bool isPresetup) {}

void DeleteMatching(const char* mask) {}

void CreateShortcutFromFields(const char* const fields[6]) {}

}  // namespace vnk
