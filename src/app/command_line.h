// What the module takes from its command line: the silent switch and the
// command tail that is passed on to every program the script starts.
#pragma once
#include "base/strings.h"

namespace vnk {

struct CommandLineInfo {
  bool silentSwitch = false;
  // From the first space or "/" after the program name; empty when that holds
  // nothing but spaces. Cut at 1,023 characters.
  char commandTail[kNameBufferSize] = {};
};

// Examines the whole process command line, program name included.
//
// The tail starts at the first space or "/" after the program name (after its
// closing quote when it is quoted; an unclosed quote makes the whole line be
// ignored). A silent switch is "-s" at the start of the tail or after a space,
// or "/s" anywhere, in either letter case, followed by the end or a space, and
// not inside double quotes. A tail of nothing but spaces is emptied;
// otherwise it stays whole, switch included.
CommandLineInfo ExamineCommandLine(const char* commandLine);

}  // namespace vnk
