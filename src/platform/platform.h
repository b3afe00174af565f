// The engine's only door to the operating system. One backend per system
// (posix/, win32/), plain free functions, no OS header outside the backends.
//
// Names are narrow strings: the ANSI code page on Windows, UTF-8 on POSIX.
// Inside the engine "\" is the path separator; the POSIX backend turns it
// into "/" at the system call.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vnk::platform {

// Memory: every allocation of the engine comes from the process heap.
// Allocation failures yield nullptr; the caller reports them.
void* HeapAllocate(size_t size);
void* HeapReallocate(void* block, size_t size);
void HeapRelease(void* block);
// Large blocks (the LZ window, the PPM model's heap): whole pages from the
// system, zero-filled. On Linux they are aligned and marked for huge pages:
// decoders that jump all over megabytes then spend far less time in page
// faults and page walks. `size` is passed again when the block is released.
void* LargeBlockAllocate(size_t size);
void LargeBlockRelease(void* block, size_t size);

// The running program's full path, NUL-terminated and cut to `size`.
bool GetModulePath(char* path, size_t size);

// Environment of this process; programs it starts inherit it.
bool SetEnvironmentValue(const char* name, const char* value);
// Copies the value into `value` (cut to `size`); false when not set.
bool GetEnvironmentValue(const char* name, char* value, size_t size);
// Replaces every %name% whose variable is set by its value; other text, an
// unknown %name% included, stays as written. The result is cut to `size`.
void ExpandEnvironmentText(const char* text, char* expanded, size_t size);

bool GetCurrentFolder(char* path, size_t size);
bool SetCurrentFolder(const char* path);
// The system's folder for temporary files, without a trailing separator.
bool GetTempFolder(char* path, size_t size);
// Deletes a folder with everything in it, permanently and without asking.
bool DeleteFolderTree(const char* path);

// Milliseconds since some fixed moment; wraps around every 49.7 days.
uint32_t TickCount();

// The platform's per-thread last-error value, which logging preserves for its
// callers (GetLastError on Windows, errno on POSIX).
uint32_t LastErrorValue();
void SetLastErrorValue(uint32_t value);
// Whether a last-error value says that a file or a folder of the path does
// not exist.
bool IsMissingPathError(uint32_t value);
// The system's own words for a last-error value ("No such file or
// directory"), without a line end, cut to `size`.
void DescribeError(uint32_t value, char* text, size_t size);

// Case-insensitive comparison of at most `count` bytes of each string (all
// when count is negative; a string shorter than `count` is compared up to its
// terminator) under the user's locale. Returns <0, 0 or >0. On POSIX the
// names are UTF-8 and at least ASCII, Latin-1, Latin Extended-A, Greek and
// Cyrillic letters are folded.
int CompareNoCaseN(const char* a, const char* b, int count);

// Loads a built-in message text by its string-table id; an id without a text
// yields the empty text.
void LoadBuiltInText(unsigned id, char* text, size_t size);

// True on the NT family of Windows (asked once and cached); always true on
// POSIX. The dual-name rule: a file operation given a non-empty wide name
// uses it when this holds, otherwise the narrow name. On POSIX a wide name is
// converted to UTF-8 for the file system.
bool IsNtPlatform();

// ---- Code pages (code_pages.cpp) ----
// "ANSI" is CP_ACP on Windows and UTF-8 on POSIX; "OEM" is CP_OEMCP on
// Windows and code page 437 (a built-in table) on POSIX.

// Describes the ANSI code page for narrow walks: charLength[b] is the length
// of a character whose first byte is b (1, or 2 for a double-byte lead byte;
// 1 to 4 for UTF-8 leads); multiByte when a character can be longer than one
// byte; utf8 when the code page is UTF-8.
void DescribeAnsiCodePage(uint8_t charLength[256], bool* multiByte, bool* utf8);
// Both convert the whole NUL-terminated source; false (and an empty
// destination) when it does not fit `capacity` units. WideToAnsi never maps a
// character to a look-alike (no best fit): an unmappable one becomes "?".
bool AnsiToWide(const char* source, char16_t* destination, size_t capacity);
bool WideToAnsi(const char16_t* source, char* destination, size_t capacity);
// OEM <-> ANSI of a NUL-terminated text, cut to `size` bytes. The source and
// destination must not overlap (the caller copies for in-place use).
void OemToAnsi(const char* source, char* destination, size_t size);
void AnsiToOem(const char* source, char* destination, size_t size);
// One character upper-cased: an OEM byte; a character value of the ANSI code
// page (a byte, a double-byte pair b0 << 8 | b1, or a code point for UTF-8).
uint8_t OemUpper(uint8_t oemByte);
uint32_t UpperCaseChar(uint32_t character);

// ---- Files (files.cpp) ----
// An open file; opaque to the engine.
using FileId = intptr_t;
constexpr FileId kNoFile = -1;

enum class FileKind { Disk, Character, Pipe, Unknown };

// INVALID_FILE_ATTRIBUTES: the name does not exist.
constexpr uint32_t kNoAttributes = 0xFFFFFFFFu;
constexpr uint32_t kAttributeReadOnly = 0x01;
constexpr uint32_t kAttributeHidden = 0x02;
constexpr uint32_t kAttributeSystem = 0x04;
constexpr uint32_t kAttributeDirectory = 0x10;
constexpr uint32_t kAttributeArchive = 0x20;
// Not a file of data: a device, a pipe or a socket (POSIX); a device name.
constexpr uint32_t kAttributeDevice = 0x40;
constexpr uint32_t kAttributeReparsePoint = 0x400;

// Every operation below that takes a name takes a narrow name and an optional
// wide one (null or empty: none), chosen by the dual-name rule. Failures set
// the last-error value.

// Whether file names follow the Windows rules: the characters <>:"|?* and
// control characters refused, device names (CON, NUL, COM1, ...) reserved,
// a leading "C:" a drive. True on Windows; false on POSIX, where a name may
// hold every byte but "/" and NUL.
bool WindowsNameRules();

// OPEN_EXISTING for reading (and writing when forUpdate), sequential scan.
// Folders are not opened; on POSIX a symbolic link is not opened for update.
FileId FileOpen(const char* name, const char16_t* wideName, bool forUpdate, bool shareWrite);
// CREATE_ALWAYS for reading and writing: an existing file is replaced (a
// read-only one is refused); on POSIX a symbolic link in its place is
// replaced, never followed.
FileId FileCreate(const char* name, const char16_t* wideName);
// CREATE_NEW for reading and writing: fails when anything (a link included)
// already has the name.
FileId FileCreateNew(const char* name, const char16_t* wideName);
bool FileClose(FileId file);
// One read of up to `count` bytes; `done` gets the count read (0 at the end).
bool FileRead(FileId file, void* buffer, uint32_t count, uint32_t* done);
// Writes all `count` bytes; on failure `done` tells how many got written.
bool FileWrite(FileId file, const void* buffer, uint32_t count, uint32_t* done);
// origin 0 begin, 1 current, 2 end; `position` (may be null) gets the new
// position.
bool FileSeek(FileId file, int64_t offset, int origin, int64_t* position);
// The file ends at the current position.
bool FileTruncate(FileId file);
// Times are FILETIME values (100 ns since 1601-01-01 UTC); null leaves that
// time unchanged. POSIX keeps no creation time and ignores it.
bool FileSetTimes(FileId file, const uint64_t* creation, const uint64_t* access, const uint64_t* modification);
FileKind FileKindOf(FileId file);

// What makes a file itself, whatever name (or hard link) it is reached by:
// the volume it is on and its number there.
struct FileIdentity {
  uint64_t volume;
  uint64_t index;
  bool operator==(const FileIdentity& other) const { return volume == other.volume && index == other.index; }
};
bool FileIdentityOf(FileId file, FileIdentity* identity);
// The identity of what the name leads to (a link is followed); false when
// nothing is there.
bool NameIdentityOf(const char* name, const char16_t* wideName, FileIdentity* identity);

uint32_t NameGetAttributes(const char* name, const char16_t* wideName);
bool NameSetAttributes(const char* name, const char16_t* wideName, uint32_t attributes);
bool NameDelete(const char* name, const char16_t* wideName);
// 0 created, 1 failed, 2 failed because a parent folder is missing.
int NameCreateFolder(const char* name, const char16_t* wideName);
// MoveFileA: fails when `to` exists.
bool NameMove(const char* from, const char* to);
// Whether a file could be created under the name, or an existing file
// replaced there: false (with the last-error value set) for a name the system
// refuses, a missing folder, or a folder or device that has the name.
// Nothing is changed.
bool NameAcceptsFile(const char* name, const char16_t* wideName);
// Moves the file `from` over `to` in one step (MoveFileEx with
// MOVEFILE_REPLACE_EXISTING, rename on POSIX): a file that has the name
// `to` is replaced as a whole, never written into, so its other hard links
// keep their contents. A folder or a read-only file at `to` is refused, and
// so is a move to another volume (the file is never copied).
bool NameReplace(const char* from, const char16_t* fromWide, const char* to, const char16_t* toWide);
// Opens the name (a folder too) and sets its times as FileSetTimes does.
bool NameSetTimes(const char* name, const char16_t* wideName, const uint64_t* creation, const uint64_t* access,
                  const uint64_t* modification);
// GetFullPathNameA; false when it fails or does not fit.
bool NameFullPath(const char* name, char* destination, size_t size);
// The full path of an existing file or folder with every symbolic link on
// the way resolved (realpath; on Windows the same as NameFullPath).
bool NameResolvedPath(const char* name, char* destination, size_t size);

// ---- Unix metadata (files.cpp): POSIX only; on Windows every call fails ----

// Whether files here carry Unix permission bits and symbolic links can be
// made: POSIX yes, Windows no.
bool KeepsUnixMetadata();

// Gives the file, or the folder or file of that name (never a symbolic
// link), the permission bits of the Unix `mode` (0777 of it; set-user-ID,
// set-group-ID and sticky bits are not given) less the process's umask.
// False where the system keeps no Unix permissions.
bool FileSetUnixMode(FileId file, uint32_t mode);
bool NameSetUnixMode(const char* name, const char16_t* wideName, uint32_t mode);
// Makes the symbolic link `name` that points to `target` (a POSIX path, as
// it stands); fails when anything has the name.
bool NameCreateSymbolicLink(const char* name, const char16_t* wideName, const char* target);
// What the symbolic link `name` points to, NUL-terminated: its length, or -1
// when the name is no link or the target does not fit `size`.
int64_t NameReadSymbolicLink(const char* name, char* target, size_t size);
// Whether a file written with a gap (a seek past its end, then more data)
// keeps the gap as a hole that takes no disk space: POSIX file systems do;
// Windows only for files marked sparse, so there the gap is written.
bool SparseByDefault();

// Write confinement: a folder that every change of a run must stay inside.
// The engine checks each operation that creates, replaces, changes or
// deletes a file or folder against it (ChangeStaysInside) before making the
// call; the operations themselves know nothing of it. Inside means lexically
// (no ".." or "." as the last component, no other drive or share) and, on
// POSIX, after every symbolic link in the folders of the path has been
// resolved; on Windows no folder below the confinement folder may be a
// reparse point (junction or symbolic link).
struct WriteConfinement {
  bool active = false;
  // POSIX: the resolved folder, without a trailing "/" (except for "/").
  char root[4096] = {};
  // Windows: the full wide path, without a trailing backslash.
  char16_t wideRoot[2048] = {};
  size_t wideRootLength = 0;
};
// Resolves `folder` into `confinement`; false (and an inactive confinement)
// when it cannot be resolved. A null or empty folder gives an inactive one.
bool PrepareWriteConfinement(const char* folder, const char16_t* wideFolder, WriteConfinement* confinement);
// Whether a change to the name stays inside an active confinement (always
// true for an inactive one); false with the last-error value set to an
// access error (or "not found" when a folder of the path is missing).
bool ChangeStaysInside(const WriteConfinement& confinement, const char* name, const char16_t* wideName);

// ---- Security descriptors, named streams, extended attributes (files.cpp) ----

// Where this system keeps the named streams of a file: as NTFS streams, opened
// under "file:stream" (the NT family); as extended attributes "user.NAME"
// (POSIX); or nowhere (Windows 9x).
enum class StreamStore { None, NamedStreams, ExtendedAttributes };
StreamStore NamedStreamStore();
// True where files carry security descriptors (the NT family).
bool KeepsSecurityDescriptors();

// Enables SeSecurityPrivilege and SeRestorePrivilege in the process token as
// far as the account holds them (process.cpp). True only when the security
// privilege was enabled; always false on POSIX.
bool EnableSecurityPrivileges();

// SetFileSecurity: the parts of the self-relative `descriptor` that
// `information` selects (owner 1, group 2, DACL 4, SACL 8). The caller has
// checked that the descriptor lies within its buffer. Fails on POSIX.
bool NameSetSecurity(const char* name, const char16_t* wideName, uint32_t information, const void* descriptor);

// Extended attributes (POSIX; on Windows every call fails as Refused or -1).
// The largest value one attribute can hold.
constexpr size_t kMaxExtendedAttributeSize = 65536;
enum class AttributeWrite { Written, Refused, Failed };
// Sets one attribute of a file or folder, never through a symbolic link.
// Refused: the file system takes no attributes of this kind; Failed: any
// other failure (the last-error value says which).
AttributeWrite NameSetExtendedAttribute(const char* name, const char16_t* wideName, const char* attribute,
                                        const void* value, size_t size);
// Reading never follows a symbolic link either: a link is stored as a link,
// and what it points to (outside the tree, or nothing) is not its. A link
// gives its own attributes (Linux allows it no user.* ones). The attribute
// names, each NUL-terminated, one after the other in `list`: the count of
// bytes (with `size` 0, the count needed; 0 when the file system keeps no
// attributes), or -1 on failure.
int64_t NameListExtendedAttributes(const char* name, char* list, size_t size);
// One attribute's value: its size in bytes (with `size` 0, the size needed),
// or -1 on failure.
int64_t NameGetExtendedAttribute(const char* name, const char* attribute, void* value, size_t size);

// ---- Search (file_search.cpp) ----
using SearchId = intptr_t;
constexpr SearchId kNoSearch = -1;

struct FoundEntry {
  bool isWide;              // which of the two names the search filled
  char name[1024];          // the found name (its name part only)
  char16_t wideName[1024];
  uint64_t size;
  uint32_t attributes;
  uint64_t creationTime, accessTime, writeTime;  // FILETIME values, UTC
  char shortName[16];       // the 8.3 alias, empty when none
};

// FindFirstFile: wide (FindFirstFileW) when the wide mask is non-empty on the
// NT family, otherwise narrow. The mask's name part may hold "*" and "?".
SearchId SearchStart(const char* mask, const char16_t* wideMask, FoundEntry* entry);
bool SearchContinue(SearchId search, FoundEntry* entry);
void SearchEnd(SearchId search);

// ---- Times (times.cpp) ----
struct SystemTime {
  int year, month, weekday, day, hour, minute, second, milliseconds;
};
// FileTimeToLocalFileTime / LocalFileTimeToFileTime: shifted by the current
// time-zone bias (daylight saving time as it is now, as on Windows).
bool FileTimeToLocal(uint64_t utc, uint64_t* local);
bool LocalToFileTime(uint64_t local, uint64_t* utc);
// FileTimeToSystemTime / SystemTimeToFileTime (which checks every field).
bool FileTimeToSystemTime(uint64_t fileTime, SystemTime* time);
bool SystemTimeToFileTime(const SystemTime& time, uint64_t* fileTime);

}  // namespace vnk::platform

namespace vnk::platform {

// ---- Terminal (terminal.cpp): for the command-line tools ----

// True when standard input, or standard error, is a terminal (a person can
// answer questions, a progress bar can be drawn).
bool InputIsTerminal();
bool ErrorOutputIsTerminal();
bool OutputIsTerminal();
// The width of the terminal on standard error in characters; 80 when it
// cannot be told.
int TerminalColumns();
// Reads one line typed at the terminal, without its line end, cut to `size`;
// with `hidden` the typed characters are not shown (passwords). False at the
// end of input.
bool ReadTerminalLine(char* line, size_t size, bool hidden);
// From now on an interrupt does not end the process at once: it is
// remembered, and TakeInterrupt reports it once. On POSIX an interrupt is
// any signal that would end the process and can be caught (Ctrl+C, Ctrl+\,
// kill, a closed terminal, the user signals, timers, limits; one list for
// both tools), and SIGPIPE is ignored: a write to a pipe whose reader has
// gone fails instead, and the caller's error path ends the run. On Windows
// it is a console control event (Ctrl+C, Ctrl+Break, a closed console).
void CatchInterrupts();
bool TakeInterrupt();

// POSIX only (vnkpack, which is not built for Windows): for a program that
// ends at once when signalled but must first remove what it has begun. From
// now on each signal of CatchInterrupts' list runs `cleanUp`, which may only
// do what is safe in a signal handler, and then ends the process by that
// same signal, as it would have ended without the handler; SIGPIPE is
// ignored as there.
void CleanUpOnSignals(void (*cleanUp)());
// Holds those signals back (true) while the caller changes what `cleanUp`
// reads, and lets them through again (false).
void HoldSignals(bool hold);

}  // namespace vnk::platform

namespace vnk::platform {

// ---- Programs (programs.cpp): what the installer script starts ----

// A started process; kNoProcess when the system opened the file without
// handing one out (a document passed to a program that was already running).
using ProcessId = intptr_t;
constexpr ProcessId kNoProcess = 0;

struct ProgramRequest {
  const char* program;     // a program; on Windows any file the shell can open
  const char* parameters;  // the rest of its command line; may be empty
  const char* verb;        // Windows: "Install", or null for the default action
  bool systemMessages;     // Windows: the system may tell the user why the start failed
};

// Starts the program in the current folder, with this process's environment.
// Windows: ShellExecuteEx (the network drive connected when needed, DDE
// waited for). POSIX: the program itself is executed, without a shell, with
// the parameters split by SplitCommandWords; a name without "/" is looked up
// in PATH. False when it could not be started; the last-error value says why.
bool StartProgram(const ProgramRequest& request, ProcessId* process);
// Returns when the process has ended, handling no user input meanwhile, with
// its exit code: on POSIX 128 + the signal's number for one a signal ended,
// as shells give it; -1 when it is not known (kNoProcess, a failed wait).
// Windows: `window` (may be null) is hidden while waiting and shown again;
// the program is given up to 2 s to become idle, then this thread's window
// messages are taken from the queue unhandled, one per 100 ms wait, so that
// the system does not think it hangs. At once for kNoProcess.
int WaitForProgram(ProcessId process, void* window);
// Lets go of a started process without ending it.
void ReleaseProgram(ProcessId process);
void Pause(uint32_t milliseconds);
// POSIX: gives the file execute permission wherever it has read permission
// (the archive keeps no Unix permissions). Windows: nothing to do.
bool MarkExecutable(const char* name);

// ---- Shell (shell.cpp): special folders, shortcuts, deletion at restart ----

enum class SpecialFolder { Desktop, Programs, StartMenu, Startup };

// The folder's path, without a trailing separator. Windows: the shell's
// desktop directory, Programs menu, Start menu and Startup folder. POSIX: the
// freedesktop places: the XDG desktop folder, $XDG_DATA_HOME/applications for
// both menus, $XDG_CONFIG_HOME/autostart. False when it is not known.
bool GetSpecialFolder(SpecialFolder folder, char* path, size_t size);

struct ShellLink {
  const char* target;
  const char* linkPath;       // the .lnk file
  const char* description;    // may be null
  const char* arguments;      // may be null
  const char* iconFile;       // may be null: the target's icon
  const char* workingFolder;  // may be null
};
// Windows: writes a shell link through the shell-link object. POSIX: false,
// there are no shell links.
bool CreateShellLink(const ShellLink& link);
// Tells the shell that the folder's content changed (Windows only).
void NotifyFolderChanged(const char* folder);
// Marks the file or folder for deletion at the next restart (NT family);
// false where that is not possible.
bool DeleteAtRestart(const char* name);
// Windows NT 4.0, whose shell cannot delete a folder tree reliably.
bool IsWindowsNt4();
// NameCreateFolder for a folder that only this user may enter (POSIX mode
// 0700; on Windows the user's temporary folder is already private).
int NameCreatePrivateFolder(const char* name);

}  // namespace vnk::platform
