// The script's Shortcut command: six fields, F0 the place (its first letter:
// P the Programs menu, S the Start menu, T the Startup folder, anything else
// the desktop), F1 the target with optional arguments, F2 a subfolder of the
// place, F3 a description, F4 the shortcut's name, F5 an icon file.
//
// The module writes shell links (".lnk"); the Linux self-extractor writes
// freedesktop launchers (".desktop", desktop_entry.h) in the matching places.
// The fields are read the same way for both. A shortcut that cannot be made
// is skipped silently; one whose subfolder would lead out of its place (an
// absolute path, a ".." component) is refused with an error line and a
// warning exit code, as a Delete mask outside the destination is.
#pragma once
#include <cstddef>

#include "platform/platform.h"

namespace vnk {

class Run;

enum class ShortcutKind { ShellLink, DesktopLauncher };

platform::SpecialFolder ShortcutPlace(const char* placeField);

// Splits F1 into the target and its arguments (`arguments` is `size` bytes):
//   - a target in double quotes ends at its closing quote, and the text after
//     it, unchanged, is the arguments (an unclosed quote: all is target);
//   - an unquoted F1 that names no existing file is cut at the last space or
//     "/" before which an existing file is named (the longest existing
//     prefix); after a space the arguments skip leading spaces, at a slash
//     they begin with it;
//   - otherwise F1 is the target.
// False when the target does not fit kNameBufferSize.
bool SplitShortcutTarget(const char* targetField, char* target, char* arguments, size_t size);

// The shortcut file: the place's folder, the subfolder when there is one,
// and the name part of `name` (F4, or the target without F4) with the
// extension (".lnk" or ".desktop")
// appended unless it is there already; a launcher's name loses a ".lnk"
// written for the module. `linkFolder` gets the folder the file goes into.
// False when the path does not fit kNameBufferSize.
bool ShortcutPath(const char* placeFolder, const char* subfolder, const char* name, ShortcutKind kind,
                  char* linkFolder, char* linkPath);

// Builds and writes one shortcut from the script's fields.
void CreateShortcutFromFields(Run& run, const char* const fields[6], ShortcutKind kind);

}  // namespace vnk
