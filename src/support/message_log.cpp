/*
 * Formats log lines into fixed stack buffers, hands them to the run's front end and counts error
 * lines in errorCount. LogError formats into a larger buffer and passes the result to LogErrorLine
 * as a single "%s" argument, so the text is cut there to one log line and counted like any other
 * error.
 */
#include "support/message_log.h"

#include "platform/platform.h"
#include "vnk/front_end.h"
#include "support/message_text.h"
#include "support/run.h"

namespace vnk {

void LogInfoArgs(Run& run, const char* format, const FormatArg* args, size_t count) {
  if (run.Ended()) return;
  char line[kLogLineSize];
  FormatTextArgs(line, sizeof line, format, args, count);
  run.frontEnd.AppendLogLine(false, line);
}

void LogErrorLineArgs(Run& run, const char* format, const FormatArg* args, size_t count) {
  if (run.Ended()) return;
  if (!format) {
    run.errorCount++;
    return;
  }
  if (!*format) return;
  char line[kLogLineSize];
  FormatTextArgs(line, sizeof line, format, args, count);
  run.frontEnd.AppendLogLine(true, line);
  run.errorCount++;
}

void LogErrorArgs(Run& run, const char* format, const FormatArg* args, size_t count) {
  if (run.cancelState != kRunning || !format || !*format) return;
  // Read before formatting and logging, which may change it, and restored afterwards only when it
  // was set.
  uint32_t lastError = platform::LastErrorValue();
  char message[kLogErrorBufferSize];
  FormatTextArgs(message, sizeof message, format, args, count);
  LogErrorLine(run, "%s", message);
  if (lastError != 0) platform::SetLastErrorValue(lastError);
}

bool ReportFileProgress(Run& run, const char* name, FileAction action) {
  if (run.Ended()) return false;
  const unsigned text = action == FileAction::Skipping  ? kTextSkippingFile
                        : action == FileAction::Testing ? kTextTestingFile
                                                        : kTextExtractingFile;
  char line[kLogLineSize];
  FormatText(line, sizeof line, run.Text(text), ArchivedName{name});
  run.frontEnd.ShowFileLine(line);
  // One message is pumped so that a cancel by the user shows in cancelState before the result is
  // taken.
  run.frontEnd.PumpOneMessage();
  return run.cancelState == kRunning;
}

}  // namespace vnk
