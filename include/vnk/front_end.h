// What the engine calls back into the program that runs it: the module's
// dialogs, vnkx's terminal, the tests' scripted fake, or any program that
// reads archives through vnk/archive.h. A run is given its front end when it
// is made, so the engine links without any of them and one process can drive
// several runs with different front ends.
//
// Every call comes from the thread that runs the extraction. Texts are in
// the system's narrow encoding: UTF-8 on Linux, the ANSI code page on
// Windows.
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

class FrontEnd {
 public:
  // Writes one line of the message log; error lines are shown apart (bold
  // dark red in the dialog, a marked line on a terminal).
  virtual void AppendLogLine(bool isError, const char* text) = 0;

  // The per-file line of a run ("Extracting %s", "Skipping %s", "Testing
  // %s"): a dialog logs it as an information line; a terminal may show it in
  // its progress line instead of a line of its own.
  virtual void ShowFileLine(const char* text) = 0;

  // `done` of `total` bytes have been processed.
  virtual void UpdateProgress(uint64_t total, uint64_t done) = 0;

  // Handles at most one pending window message; returns at once when none
  // waits.
  virtual void PumpOneMessage() = 0;

  // Lets the user read the log after a run ended by a terminating error,
  // before the program ends. The engine never calls it: the program does,
  // once the run has returned.
  virtual void FinalWait() = 0;

  // Asks for the password of an encrypted file or header, showing
  // `fileName`. False when the user cancelled; otherwise the entry (possibly
  // empty) is in `password` (a buffer of `size` bytes).
  virtual bool ShowPasswordPrompt(const char* fileName, char* password, size_t size) = 0;

  // Asks for the next volume of a multi-volume archive: `name` (1,024 bytes)
  // holds the expected name and may be changed by the user. False when the
  // user cancelled.
  virtual bool AskNextVolume(char* name) = 0;

  // The replace question for the existing file `name`, beside the new file's
  // size and DOS date and time. Returns a ReplaceChoice, or 0 when no
  // question could be asked.
  virtual int ShowReplacePrompt(const char* name, uint32_t newSize, uint32_t newTime) = 0;

  // Asks for a new name for `name` (1,024 bytes; at most 79 characters are
  // taken). False when the user cancelled; `name` is then unchanged.
  virtual bool ShowRenamePrompt(char* name) = 0;

  // Asks whether to retry a failed write: `text` is the formatted question,
  // `caption` its title. True for Retry.
  virtual bool AskRetryQuestion(const char* text, const char* caption) = 0;

  // Replaces a built-in message text (`text`, a buffer of `size` bytes) by
  // the program's own wording, as the module's block of replacement texts
  // does; the texts stay as built in by default.
  virtual void ReplaceMessageText(char* /*text*/, size_t /*size*/) const {}

 protected:
  ~FrontEnd() = default;
};

}  // namespace vnk
