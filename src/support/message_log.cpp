#include "support/message_log.h"

#include "platform/platform.h"
#include "support/message_text.h"
#include "support/run_state.h"
#include "support/user_interface.h"

namespace vnk {

void LogInfoArgs(const char* format, const FormatArg* args, size_t count) {
  char line[kLogLineSize];
  FormatTextArgs(line, sizeof line, format, args, count);
  AppendLogLine(false, line);
}

void LogErrorLineArgs(const char* format, const FormatArg* args, size_t count) {
  if (!format) {
    gRunState.errorCount++;
    return;
  }
  if (!*format) return;
  char line[kLogLineSize];
  FormatTextArgs(line, sizeof line, format, args, count);
  AppendLogLine(true, line);
  gRunState.errorCount++;
}

void LogErrorArgs(const char* format, const FormatArg* args, size_t count) {
  if (gRunState.cancelState != kRunning || !format || !*format) return;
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
  return gRunState.cancelState == kRunning;
}

}  // namespace vnk
