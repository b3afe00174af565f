// The operations the engine calls back into its front end. Declared once here
// and defined once per program: by the Win32 dialogs in vnksfx.exe, by the
// terminal in vnkx, and by a scripted fake in the tests. Which one a program
// gets is decided when it is linked.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vnk {

// The answers of the replace question, as its dialog ends.
enum ReplaceChoice : int {
  kReplaceYes = 1,
  kReplaceNo = 2,
  kReplaceYesToAll = 3,
  kReplaceRename = 4,
  kReplaceCancel = 5,
  kReplaceNoToAll = 6,
};

// Writes one line of the message log; error lines are shown apart (bold dark
// red in the dialog, a marked line on a terminal).
void AppendLogLine(bool isError, const char* text);

// The per-file line of a run ("Extracting %s", "Skipping %s", "Testing %s"):
// a dialog logs it as an information line; a terminal may show it in its
// progress line instead of a line of its own.
void ShowFileLine(const char* text);

// `done` of `total` bytes have been processed.
void UpdateProgress(uint64_t total, uint64_t done);

// Handles at most one pending window message; returns at once when none waits.
void PumpOneMessage();

// The last step of a terminating error before the process ends: lets the user
// read the log. Returns at once when there is nothing to show.
void FinalWait();

// Asks for the password of an encrypted file or header, showing `fileName`.
// False when the user cancelled; otherwise the entry (possibly empty) is in
// `password` (a buffer of `size` bytes).
bool ShowPasswordPrompt(const char* fileName, char* password, size_t size);

// Asks for the next volume of a multi-volume archive: `name` (1,024 bytes)
// holds the expected name and may be changed by the user. False when the user
// cancelled.
bool AskNextVolume(char* name);

// The replace question for the existing file `name`, beside the new file's
// size and DOS date and time. Returns what the user chose: kReplaceYes,
// kReplaceNo, kReplaceYesToAll, kReplaceRename, kReplaceCancel,
// kReplaceNoToAll, or 0 when no question could be asked.
int ShowReplacePrompt(const char* name, uint32_t newSize, uint32_t newTime);

// Asks for a new name for `name` (1,024 bytes; at most 79 characters are
// taken). False when the user cancelled; `name` is then unchanged.
bool ShowRenamePrompt(char* name);

// Asks the user whether to retry a failed write: `text` is the formatted
// question, `caption` its title. True for Retry.
bool AskRetryQuestion(const char* text, const char* caption);

}  // namespace vnk
