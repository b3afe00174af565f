// One run of the engine: everything it needs from the program that runs it,
// and everything that changes while it runs. The program makes one and hands
// it to every part of the engine it calls; nothing of a run lives anywhere
// else, so one process can make several runs, one after another, each with
// its own front end and files.
//
// A run may span several passes over archives (the module reads the script
// from the archive comment, then extracts; vnkx checks, then extracts): the
// password, the replace answers and the cancel state carry over from one
// pass to the next, and each pass starts its exit code afresh.
//
// Terminating errors. Out of memory, a failed read, write, seek or close, a
// next volume that is no archive, or a cancel noticed during extraction end
// the run: End stores the code, and from then on every part of the engine
// returns at its next check without doing more (reads deliver nothing,
// writes are dropped, nothing more is logged), all the way up to the
// program, which closes what it holds, lets the user read the log
// (FrontEnd::FinalWait) and ends with Result(). Nothing below the program
// ends the process.
#pragma once
#include <cstdint>

#include "base/strings.h"
#include "support/exit_code.h"
#include "support/key_cache.h"
#include "support/message_text.h"
#include "support/open_files.h"

namespace vnk {

class FileAccess;
class FrontEnd;

// cancelState values.
constexpr int32_t kRunning = 0;
// The user cancelled or declined (license, temporary-folder question, Cancel in
// a prompt, Cancel during a run after errors were logged).
constexpr int32_t kCancelRequested = 1;
// The start dialog is closing or the module is ending.
constexpr int32_t kClosing = 2;

class Run {
 public:
  Run(FrontEnd& frontEnd, FileAccess& files);
  // The password and the derived keys are secrets: wiped when the run ends.
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  FrontEnd& frontEnd;
  FileAccess& files;

  // The text of message `id` as this run shows it: built in, or the front
  // end's replacement.
  MessageText Text(unsigned id) const;

  // The exit code that stands so far, by the precedence rule of ExitCode.
  void SetExitCode(ExitCode code);
  ExitCode ExitCodeSoFar() const { return code_; }
  // A new pass starts with a clean exit code. A run that has ended stays
  // ended.
  void ResetExitCode() { code_ = ExitCode::Ok; }

  // Ends the run with a terminating error: stores `code` and makes Ended()
  // true. Returns false, so that a failing function can end with
  // `return run.End(code);`.
  bool End(ExitCode code);
  bool Ended() const { return ended_; }
  // What the program ends with: the terminating error's own code once the
  // run has ended, else the code that stands.
  ExitCode Result() const { return ended_ ? endCode_ : code_; }

  // Polls for a user cancel. Called for every read and write of the data
  // path, so it is cheap: one tick-count query and at most one window
  // message. A cancel ends the run (Cancelled); false once the run has
  // ended, for whatever reason.
  [[nodiscard]] bool CheckUserBreak();

  // Abandons every output file still open (a half-written one is deleted);
  // for the program's end after a terminating error. Owners close their
  // files as the run unwinds, so normally there is none left.
  void CloseAllFiles() { openFiles.AbandonAll(); }

  // The derived keys of the run's password; a program that makes many runs
  // with the same passwords may share one cache among them.
  KeyCache& Keys() { return *keys_; }
  void ShareKeyCache(KeyCache& shared) { keys_ = &shared; }

  // The rest of the run's state, read and written by the parts that own it.
  int32_t cancelState = kRunning;
  int32_t errorCount = 0;     // error lines logged, plus failures counted without a line
  bool overwriteAll = false;  // existing files are replaced without asking
  bool skipAll = false;       // existing files are skipped without asking
  // The password entered or given for the run: asked once, used for every
  // encrypted header and file after it.
  char password[kPasswordSize] = {};
  // The command-line tools: open, create, read and write errors end with the
  // system's reason ("Cannot open a.vnk: No such file or directory"), and a
  // seek error is said. The module keeps its texts as they are.
  bool explainFailures = false;
  // The archive whose headers the password failed to decrypt, and the CRC
  // of that password: every later reader of that archive in the run fails
  // the same way, and the line is logged once.
  char rejectedArchive[kNameBufferSize] = {};
  uint32_t rejectedPasswordCrc = 0;
  // At most this many unpacked bytes in the whole run (0: no limit); past
  // it the run is cancelled, as a user's Cancel cancels it. A guard for
  // programs that open archives they do not trust.
  uint64_t outputLimit = 0;
  uint64_t outputCount = 0;
  // Output files being written (OutputFile registers itself).
  OpenFiles openFiles;

 private:
  ExitCode code_ = ExitCode::Ok;
  bool ended_ = false;
  ExitCode endCode_ = ExitCode::Ok;
  // The first poll's tick count, taken once per run.
  bool breakClockStarted_ = false;
  uint32_t breakClockStart_ = 0;
  KeyCache ownKeys_;
  KeyCache* keys_ = &ownKeys_;
};

}  // namespace vnk
