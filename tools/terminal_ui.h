// The command-line tools' front end for the engine's callbacks: log lines on
// the terminal, a progress line, and questions asked only when a person can
// answer them (standard input is a terminal).
#pragma once

namespace vnk {

struct TerminalOptions {
  bool quiet = false;     // no information lines, no progress
  bool progress = false;  // draw a progress line on standard error
};

extern TerminalOptions gTerminalOptions;

// Ends a progress line so that the next output starts on a line of its own.
void EndProgressLine();

// A yes/no question (`title` may be empty) asked on the terminal until it is
// answered; `withoutTerminal` when no one can answer it.
bool AskYesNo(const char* question, const char* title, bool withoutTerminal);

}  // namespace vnk
