#include "support/error_reporter.h"

#include "platform/platform.h"
#include "support/file_handle.h"
#include "support/message_log.h"
#include "support/message_text.h"
#include "support/run_state.h"
#include "support/user_interface.h"

namespace vnk {

ErrorReporter gErrorReporter;

void SetExitCode(ExitCode code) { gErrorReporter.code = CombineExitCode(gErrorReporter.code, code); }

void ResetExitCode() { gErrorReporter.code = ExitCode::Ok; }

ExitCode CurrentExitCode() { return gErrorReporter.code; }

void Terminate(ExitCode code) {
  SetExitCode(code);
  FileHandle::CloseAll();
  FinalWait();
  platform::ExitProcessWith(static_cast<int>(code));
}

void ReportMemoryError() {
  LogErrorLine(LoadMessageText(kTextNotEnoughMemory));
  Terminate(ExitCode::OutOfMemory);
}

namespace {

// A file error's text with the name, and for the tools the reason: the
// text `reasonText` when one is given (a refusal of the engine's own),
// otherwise the system's words for the last error, which is the failing
// call's: callers read nothing in between.
void LogFileError(unsigned text, const char* name, unsigned reasonText = 0) {
  const uint32_t lastError = platform::LastErrorValue();
  if (!gErrorReporter.explainFailures || (lastError == 0 && reasonText == 0)) {
    LogError(LoadMessageText(text), name);
    return;
  }
  char message[kLogErrorBufferSize];
  char reason[256];
  FormatText(message, sizeof message, LoadMessageText(text), name);
  if (!reasonText) platform::DescribeError(lastError, reason, sizeof reason);
  LogError("%s: %s", message, reasonText ? LoadMessageText(reasonText) : reason);
}

}  // namespace

void ReportOpenError(const char* name) { LogFileError(kTextCannotOpen, name); }

void ReportCreateError(const char* name) { LogFileError(kTextCannotCreate, name); }

void ReportCreateRefused(const char* name, unsigned reasonText) {
  LogFileError(kTextCannotCreate, name, reasonText);
}

void ReportReadError(const char* name) {
  LogFileError(kTextReadError, name);
  Terminate(ExitCode::Fatal);
}

void ReportWriteError(const char* name) {
  LogFileError(kTextWriteError, name);
  Terminate(ExitCode::WriteFailed);
}

void ReportCloseError(const char* name) {
  LogError(LoadMessageText(kTextCloseError), name);
  Terminate(ExitCode::Fatal);
}

void ReportSeekError(const char* name) {
  LogFileError(gErrorReporter.explainFailures ? kTextSeekFailed : kTextSeekError, name);
  Terminate(ExitCode::Fatal);
}

bool AskRetryWrite(const char* name) {
  char text[1280];
  FormatText(text, sizeof text, LoadMessageText(kTextWriteError), name);
  uint32_t lastError = platform::LastErrorValue();
  bool retry = AskRetryQuestion(text, LoadMessageText(kTextError));
  platform::SetLastErrorValue(lastError);
  return retry;
}

namespace {

// The first poll's tick count; taken once per process, never refreshed.
bool gBreakClockStarted = false;
uint32_t gBreakClockStart = 0;

// Polls within this long of the first one neither pump messages nor act on a
// cancel: keeps short runs (and silent ones) free of message handling.
constexpr int32_t kBreakPollQuietMs = 100;

}  // namespace

void CheckUserBreak() {
  uint32_t now = platform::TickCount();
  if (!gBreakClockStarted) {
    gBreakClockStarted = true;
    gBreakClockStart = now;
  }
  if (static_cast<int32_t>(now - gBreakClockStart) <= kBreakPollQuietMs) return;
  if (gRunState.cancelState != kRunning) {
    SetExitCode(ExitCode::Cancelled);
    Terminate(ExitCode::Cancelled);
  }
  PumpOneMessage();
}

}  // namespace vnk
