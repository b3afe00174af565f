#include "app/command_line.h"

#include <cstring>

namespace vnk {

namespace {

bool IsSilentSwitchAt(const char* tail, size_t i) {
  const char c = tail[i];
  const bool dashAfterSpace = c == '-' && (i == 0 || tail[i - 1] == ' ');
  if (!dashAfterSpace && c != '/') return false;
  if (tail[i + 1] != 's' && tail[i + 1] != 'S') return false;
  return tail[i + 2] == 0 || tail[i + 2] == ' ';
}

}  // namespace

CommandLineInfo ExamineCommandLine(const char* commandLine) {
  CommandLineInfo info;
  const char* scan = commandLine;
  if (*commandLine == '"') {
    scan = std::strchr(commandLine + 1, '"');
    if (!scan) return info;  // an unclosed quote: the command line is ignored
  }
  const char* tailStart = std::strpbrk(scan, " /");
  if (!tailStart) return info;
  CopyString(info.commandTail, tailStart, sizeof info.commandTail);

  const char* tail = info.commandTail;
  int quotes = 0;
  for (size_t i = 0; tail[i]; i++) {
    if (tail[i] == '"') quotes++;
    if (quotes % 2 == 0 && IsSilentSwitchAt(tail, i)) {
      info.silentSwitch = true;
      break;
    }
  }
  // Only a tail of nothing but spaces is emptied. A tail that starts with the
  // switch stays whole: started programs get the switch too ("/s" makes a
  // setup program silent as well), and what follows it is not lost.
  if (tail[std::strspn(tail, " ")] == 0) info.commandTail[0] = 0;
  return info;
}

}  // namespace vnk
