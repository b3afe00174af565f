// The process-wide error state: the exit code that stands so far, the standard
// file and memory error reports, the write-retry question, the cancel poll, and
// the one path by which a terminating error ends the process.
//
// There are no exceptions: an operation that fails returns false or a count;
// its caller logs and stores a code here, or calls a terminating reporter,
// which never returns.
#pragma once
#include "support/exit_code.h"

namespace vnk {

struct ErrorReporter {
  ExitCode code = ExitCode::Ok;
  // The command-line tools: open, create, read and write errors end with the
  // system's reason ("Cannot open a.vnk: No such file or directory"), and a
  // seek error is said. The module keeps its texts as they are.
  bool explainFailures = false;
};

extern ErrorReporter gErrorReporter;

void SetExitCode(ExitCode code);
void ResetExitCode();
ExitCode CurrentExitCode();

// Stores the code, closes every open file (deleting a half-written output),
// runs the front end's final wait, and exits with `code` itself, not with the
// stored code.
[[noreturn]] void Terminate(ExitCode code);

[[noreturn]] void ReportMemoryError();
void ReportOpenError(const char* name);
void ReportCreateError(const char* name);
// "Cannot create NAME" for a file the engine itself will not write (no
// system call failed): the tools add `reasonText`, a message text id, in
// words ("it is the archive being read").
void ReportCreateRefused(const char* name, unsigned reasonText);
[[noreturn]] void ReportReadError(const char* name);
[[noreturn]] void ReportWriteError(const char* name);
[[noreturn]] void ReportCloseError(const char* name);
[[noreturn]] void ReportSeekError(const char* name);

// Asks whether a failed write is to be retried; true for Retry. Asked whatever
// the silent setting is: there is no safe default answer.
bool AskRetryWrite(const char* name);

// Polls for a user cancel. Called for every read and write of the data path,
// so it must be cheap: one tick-count query and at most one window message.
void CheckUserBreak();

}  // namespace vnk
