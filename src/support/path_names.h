// Names and paths. Both "\" and "/" separate components when a path
// is taken apart; only "\" is produced. Narrow paths are walked by whole
// characters (the lead-byte table of text_encoding.h); wide ones are UTF-16.
//
// This is also where archived names are made safe (StripUnsafePrefix): no
// name that comes out of it can reach outside the folder it is appended to.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/strings.h"

namespace vnk {

inline bool IsPathSeparator(uint32_t c) { return c == '\\' || c == '/'; }

// The position after the last separator; without one, after a leading drive
// prefix ("C:", first character single-byte); otherwise the start.
const char* NamePart(const char* path);
char* NamePart(char* path);
const WideChar* NamePart(const WideChar* path);
WideChar* NamePart(WideChar* path);

// The start of the last character (the path itself when it is empty).
const char* LastCharacter(const char* path);
// The last dot within the name part, or null.
const char* GetExtension(const char* path);
char* GetExtension(char* path);
bool HasExtension(const char* path, const char* extension);
// The wide name when it is not empty, otherwise the narrow one, holds * or ?.
bool HasWildcards(const char* name, const WideChar* wideName = nullptr);
// The path up to its name part, separator included.
void FolderPart(const char* path, char* destination, size_t size = kNameBufferSize);
void FolderPart(const WideChar* path, WideChar* destination, size_t size = kNameBufferSize);
// Cuts the name part off in place, with the separator before it unless the
// rest is a root ("\", "C:\", "C:").
void RemoveNamePart(char* path);
// "/" becomes "\"; `destination` null works in place. A path that does not
// fit `size` leaves the destination empty.
void SlashesToBackslashes(char* path, char* destination = nullptr, size_t size = kNameBufferSize);
// An archived name (folders separated by "\") as this system writes
// names: with "/" where that is its separator (POSIX), as it stands on
// Windows. `shown` has kNameBufferSize bytes.
void ShownArchivedName(const char* name, char* shown);
bool HasDriveLetter(const char* path);
// "C:\" for a drive path, "\\server\share\" for a network path, else empty.
void PathRoot(const char* path, char* destination, size_t size = kNameBufferSize);
// The number after the last ";" (narrow, then wide when that gives 0); with
// `strip` the ";" and what follows are cut off both names.
uint32_t VersionSuffix(char* name, WideChar* wideName, bool strip);
bool IsPlainAscii(const char* name);
bool IsPlainAscii(const WideChar* name);

// Case-insensitive comparison in the user's locale; 0 when equal.
int CompareNoCase(const char* a, const char* b);
int CompareNoCaseN(const char* a, const char* b, int count);

// Which system's rules a name must follow: Windows (its reserved characters,
// device names and drive prefixes) or POSIX (any byte but "/" and NUL).
enum class NameRules { Windows, Posix };
// The rules of the system this runs on.
NameRules NativeNameRules();

// Makes an archived path safe to append to a destination folder and copies
// the result (at most 1,023 units) into `destination`, which may be `path`
// itself. Returns the result's length; 0 means that nothing of the name may
// be used (the entry must be skipped).
//
// First the parent-folder cut (everything up to the last "\..\" goes) and
// the prefix cut (as long as anything changes, a leading drive prefix under
// Windows rules, network prefix and run of separators and dots up to its
// last separator goes). Then the closing rules, for what those two cuts
// leave open:
//   - the path is taken apart at "\" and "/" and put together with "\"
//     only; empty components go;
//   - a component made only of dots and spaces goes; when it holds two dots
//     or more (a parent component, also at the end or written ". ." or
//     "..."), everything before it goes too;
//   - Windows rules: every ":" becomes "_" (no drive, no alternate data
//     stream), and a component whose base name is a Windows device name
//     (CON, PRN, AUX, NUL, COM0-9, LPT0-9, COM and LPT with a superscript
//     digit, CONIN$, CONOUT$, CLOCK$; before its first dot, trailing spaces
//     ignored, any case) gets "_" in front;
//   - a result that would not fit is refused (0), never cut.
// Whatever the rules, no name leaves the destination: POSIX rules keep only
// what a POSIX system takes as a plain name (c:.txt, CON, a:b).
size_t StripUnsafePrefix(const char* path, char* destination, NameRules rules = NativeNameRules());
size_t StripUnsafePrefix(const WideChar* path, WideChar* destination, NameRules rules = NativeNameRules());

// Windows rules: false when the full destination path is empty, has a ":"
// after its first two characters, a character below 32, or one of ?*<>|".
// POSIX rules: false only when it is empty.
bool IsValidLocalName(const char* path, NameRules rules = NativeNameRules());
// In place: under Windows rules those characters become "_" (a drive colon
// stays); under POSIX rules nothing changes.
void SanitizeLocalName(char* path, NameRules rules = NativeNameRules());

// Whether `path`, taken relative to a folder, names something inside it:
// false when it is absolute (a root, a drive, a network share) or has a
// parent component ("..", and what Windows also takes for one: ". .",
// "..."). A script's Delete masks and Shortcut subfolders must pass.
bool IsPathInsideFolder(const char* path);

}  // namespace vnk
