// The message log: the only channel for progress and error messages. It
// writes through the front end's AppendLogLine and counts error lines in
// RunState::errorCount, which decides whether a run shows a summary and
// whether Setup programs run.
//
// Arguments are passed as a typed list (see FormatText), so a replaced message
// text can never read an argument that was not given.
#pragma once
#include "support/format_text.h"

namespace vnk {

// A formatted line is cut at 1,023 characters, as the platform formatter cuts it.
constexpr size_t kLogLineSize = 1024;
// LogError formats into a larger buffer first, then logs it as one "%s".
constexpr size_t kLogErrorBufferSize = 4096;

void LogInfoArgs(const char* format, const FormatArg* args, size_t count);
void LogErrorLineArgs(const char* format, const FormatArg* args, size_t count);
void LogErrorArgs(const char* format, const FormatArg* args, size_t count);

// An information line.
template <typename... Args>
void LogInfo(const char* format, const Args&... args) {
  const FormatArg list[sizeof...(Args) + 1] = {FormatArg(args)..., FormatArg()};
  LogInfoArgs(format, list, sizeof...(Args));
}

// The direct error line, logged even after a cancel. With a null format it
// only counts an error; with an empty format it does nothing.
template <typename... Args>
void LogErrorLine(const char* format, const Args&... args) {
  const FormatArg list[sizeof...(Args) + 1] = {FormatArg(args)..., FormatArg()};
  LogErrorLineArgs(format, list, sizeof...(Args));
}

// The error line most callers use: dropped after a cancel and for an empty
// text; keeps the platform's last-error value for the caller.
template <typename... Args>
void LogError(const char* format, const Args&... args) {
  const FormatArg list[sizeof...(Args) + 1] = {FormatArg(args)..., FormatArg()};
  LogErrorArgs(format, list, sizeof...(Args));
}

// What the per-file line says a run does with an entry.
enum class FileAction { Extracting, Skipping, Testing };

// The per-file line ("Extracting %s", "Skipping %s" or "Testing %s"), then
// one window message. False once the user has cancelled: the caller stops.
bool ReportFileProgress(const char* name, FileAction action);

}  // namespace vnk
