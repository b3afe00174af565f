// Freedesktop launchers (".desktop" files), the Linux self-extractor's form of
// the script's shortcuts: desktop launchers on the user's desktop, menu
// entries in the applications folder, autostart entries.
//
// Every value is escaped as the freedesktop desktop-entry format asks, so
// that no field of the script can add a line (and with it a key) to the
// file, and every word of the command is quoted, so that the launcher runs
// the target with exactly the arguments the script gave (split like a
// Windows command line, as the module's programs get them).
#pragma once
#include "support/grow_buffer.h"

namespace vnk {

class Run;

struct DesktopLauncher {
  const char* path;           // the .desktop file; its name, without ".desktop", is shown
  const char* target;         // absolute
  const char* arguments;      // may be empty
  const char* description;    // may be null
  const char* iconFile;       // may be null
  const char* workingFolder;  // may be empty
};

// The launcher's text (NUL-terminated). False when the memory for it is not
// there.
[[nodiscard]] bool BuildDesktopEntry(const DesktopLauncher& launcher, GrowBuffer<char>& text);

// Writes the launcher as a new executable file (desktops start only
// executable launchers) that then replaces a file of that name as a whole;
// a target that is a program gets execute permission too. False, with
// nothing left behind, when the file cannot be written.
bool WriteDesktopLauncher(Run& run, const DesktopLauncher& launcher);

}  // namespace vnk
