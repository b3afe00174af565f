// The message log: the only channel for progress and error messages. It
// writes through the run's front end and counts error lines in
// Run::errorCount, which decides whether a run shows a summary and whether
// Setup programs run. A run that has ended logs nothing more: its last line
// is the terminating error's.
//
// Arguments are passed as a typed list (see FormatText), so a replaced message
// text can never read an argument that was not given.
#pragma once
#include "support/format_text.h"

namespace vnk {

class Run;

// A formatted line is cut at 1,023 characters, as the platform formatter cuts it.
constexpr size_t kLogLineSize = 1024;
// LogError formats into a larger buffer first, then logs it as one "%s".
constexpr size_t kLogErrorBufferSize = 4096;

void LogInfoArgs(Run& run, const char* format, const FormatArg* args, size_t count);
void LogErrorLineArgs(Run& run, const char* format, const FormatArg* args, size_t count);
void LogErrorArgs(Run& run, const char* format, const FormatArg* args, size_t count);

// An information line.
template <typename... Args>
void LogInfo(Run& run, const char* format, const Args&... args) {
  const FormatArg list[sizeof...(Args) + 1] = {FormatArg(args)..., FormatArg()};
  LogInfoArgs(run, format, list, sizeof...(Args));
}

// The direct error line, logged even after a cancel. With a null format it
// only counts an error; with an empty format it does nothing.
template <typename... Args>
void LogErrorLine(Run& run, const char* format, const Args&... args) {
  const FormatArg list[sizeof...(Args) + 1] = {FormatArg(args)..., FormatArg()};
  LogErrorLineArgs(run, format, list, sizeof...(Args));
}

// The error line most callers use: dropped after a cancel and for an empty
// text; keeps the platform's last-error value for the caller.
template <typename... Args>
void LogError(Run& run, const char* format, const Args&... args) {
  const FormatArg list[sizeof...(Args) + 1] = {FormatArg(args)..., FormatArg()};
  LogErrorArgs(run, format, list, sizeof...(Args));
}

// What the per-file line says a run does with an entry.
enum class FileAction { Extracting, Skipping, Testing };

// The per-file line ("Extracting %s", "Skipping %s" or "Testing %s"), then
// one window message. False once the user has cancelled or the run has
// ended: the caller stops.
bool ReportFileProgress(Run& run, const char* name, FileAction action);

}  // namespace vnk
