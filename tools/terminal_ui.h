// The command-line tools' front end for the engine's callbacks: log lines on
// the terminal, one progress line, and questions asked only when a person can
// answer them (standard input is a terminal).
#pragma once
#include <string>

#include "progress_line.h"

namespace vnk {

struct TerminalOptions {
  const char* programName = "vnkx";  // in front of every error and warning
  bool quiet = false;    // no information lines, no progress
  bool verbose = false;  // a line per file even where the progress line could show it
  // Information lines are held back (a walk over the archive's headers
  // before the run, a listing): errors still show.
  bool holdInformation = false;
  // Nothing is asked, as if there were no terminal (a silent script).
  bool noQuestions = false;
  // Called when a terminating error (out of memory) ends the process: what
  // the tool leaves half-made goes (vnkpack's temporary files).
  void (*beforeTerminating)() = nullptr;
};

extern TerminalOptions gTerminalOptions;
extern ProgressLine gProgressLine;

// Takes the options and decides what the terminal shows: the progress line
// when standard error is a terminal, per-file lines in it (instead of on
// standard output) when standard output is one too.
void StartTerminal(const char* programName, bool quiet, bool verbose);

// Takes the progress line off the screen so that the next output starts on
// a line of its own.
void EndProgressLine();

// "PROGRAM: message" on standard error: warnings and notes of the tools.
void PrintWarning(const std::string& message);

// A yes/no question (`title` may be empty) asked on the terminal until it is
// answered (with AnswerOnEnter::No an empty answer is no); `withoutTerminal`
// when no one can answer it.
enum class AnswerOnEnter { AskAgain, No };
bool AskYesNo(const char* question, const char* title, bool withoutTerminal,
              AnswerOnEnter onEnter = AnswerOnEnter::AskAgain);

// Existing files kept because no one could be asked (no terminal, no -y).
unsigned KeptExistingFiles();

}  // namespace vnk
