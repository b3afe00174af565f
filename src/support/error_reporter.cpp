#include "support/error_reporter.h"

#include "platform/platform.h"
#include "vnk/front_end.h"
#include "support/message_log.h"
#include "support/message_text.h"
#include "support/run.h"

namespace vnk {

bool ReportMemoryError(Run& run) {
  LogErrorLine(run, run.Text(kTextNotEnoughMemory));
  return run.End(ExitCode::OutOfMemory);
}

namespace {

// A file error's text with the name, and for the tools the reason: the
// text `reasonText` when one is given (a refusal of the engine's own),
// otherwise the system's words for the last error, which is the failing
// call's: callers read nothing in between.
void LogFileError(Run& run, unsigned text, const char* name, unsigned reasonText = 0) {
  const uint32_t lastError = platform::LastErrorValue();
  if (!run.explainFailures || (lastError == 0 && reasonText == 0)) {
    LogError(run, run.Text(text), ArchivedName{name});
    return;
  }
  char message[kLogErrorBufferSize];
  char reason[256];
  FormatText(message, sizeof message, run.Text(text), ArchivedName{name});
  if (!reasonText) platform::DescribeError(lastError, reason, sizeof reason);
  LogError(run, "%s: %s", message, reasonText ? static_cast<const char*>(run.Text(reasonText)) : reason);
}

}  // namespace

void ReportOpenError(Run& run, const char* name) { LogFileError(run, kTextCannotOpen, name); }

void ReportCreateError(Run& run, const char* name) { LogFileError(run, kTextCannotCreate, name); }

void ReportCreateRefused(Run& run, const char* name, unsigned reasonText) {
  LogFileError(run, kTextCannotCreate, name, reasonText);
}

bool ReportReadError(Run& run, const char* name) {
  LogFileError(run, kTextReadError, name);
  return run.End(ExitCode::Fatal);
}

bool ReportWriteError(Run& run, const char* name) {
  LogFileError(run, kTextWriteError, name);
  return run.End(ExitCode::WriteFailed);
}

bool ReportCloseError(Run& run, const char* name) {
  LogError(run, run.Text(kTextCloseError), ArchivedName{name});
  return run.End(ExitCode::Fatal);
}

bool ReportSeekError(Run& run, const char* name) {
  LogFileError(run, run.explainFailures ? kTextSeekFailed : kTextSeekError, name);
  return run.End(ExitCode::Fatal);
}

bool AskRetryWrite(Run& run, const char* name) {
  char text[1280];
  FormatText(text, sizeof text, run.Text(kTextWriteError), ArchivedName{name});
  const uint32_t lastError = platform::LastErrorValue();
  const bool retry = run.frontEnd.AskRetryQuestion(text, run.Text(kTextError));
  platform::SetLastErrorValue(lastError);
  return retry;
}

}  // namespace vnk
