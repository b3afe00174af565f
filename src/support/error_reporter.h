// The standard reports of file and memory errors, in the run's words. The
// terminating ones end the run (Run::End) and return false, so that the
// failing function can end with `return ReportReadError(run, name);` and
// every caller above it returns in turn.
#pragma once
#include "support/exit_code.h"

namespace vnk {

class Run;

// "Not enough memory"; ends the run with OutOfMemory.
bool ReportMemoryError(Run& run);
void ReportOpenError(Run& run, const char* name);
void ReportCreateError(Run& run, const char* name);
// "Cannot create NAME" for a file the engine itself will not write (no
// system call failed): the tools add `reasonText`, a message text id, in
// words ("it is the archive being read").
void ReportCreateRefused(Run& run, const char* name, unsigned reasonText);
// End the run: Fatal, WriteFailed, Fatal, Fatal.
bool ReportReadError(Run& run, const char* name);
bool ReportWriteError(Run& run, const char* name);
bool ReportCloseError(Run& run, const char* name);
bool ReportSeekError(Run& run, const char* name);

// Asks whether a failed write is to be retried; true for Retry. Asked whatever
// the silent setting is: there is no safe default answer.
bool AskRetryWrite(Run& run, const char* name);

}  // namespace vnk
