/*
 * Formats log lines into fixed-size buffers and hands them to the user interface's log, counting
 * errors in the shared shell state. LogErrorArgs logs only while the run is not cancelled, and
 * puts back a non-zero platform last-error value after its own logging. ReportFileProgress shows
 * one file's action, lets one message through, and tells the caller whether to go on.
 */
#include "app/message_log.h"

#include "app/message_text.h"
#include "app/shell_state.h"
#include "app/user_interface.h"
#include "platform/platform.h"

namespace vnk {

void LogInfoArgs(const char* format, const FormatArg* args, size_t count) {
  char line[kLogLineSize];
  FormatTextArgs(line, sizeof line, format, args, count);
  AppendLogLine(false, line);
}

void LogErrorLineArgs(const char* format, const FormatArg* args, size_t count) {
  // A null format only counts an error without writing a line; an empty format neither logs nor
  // counts.
  if (!format) {
    gShellState.errorCount++;
    return;
  }
  if (!*format) return;
  char line[kLogLineSize];
  FormatTextArgs(line, sizeof line, format, args, count);
  AppendLogLine(true, line);
  gShellState.errorCount++;
}

void LogErrorArgs(const char* format, const FormatArg* args, size_t count) {
  if (gShellState.cancelState != kRunning || !format || !*format) return;
  uint32_t lastError = platform::LastErrorValue();
  char message[kLogErrorBufferSize];
  FormatTextArgs(message, sizeof message, format, args, count);
  LogErrorLine("%s", message);
  if (lastError != 0) platform::SetLastErrorValue(lastError);
}

bool ReportFileProgress(const char* name, FileAction action) {
  const unsigned text = action == FileAction::Skipping  ? kTextSkippingFile
                        : action == FileAction::Testing ? kTextTestingFile
                                                        : kTextExtractingFile;
  char line[kLogLineSize];
  FormatText(line, sizeof line, LoadMessageText(text), name);
  ShowFileLine(line);
  PumpOneMessage();
  // The check comes after the pumped message, so a cancel handled there is seen at once.
  return gShellState.cancelState == kRunning;
}

}  // namespace vnk
