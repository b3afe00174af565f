// POSIX backend: the terminal of the command-line tools and questions asked
// on it.
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace vnk::platform {

bool InputIsTerminal() { return isatty(STDIN_FILENO) != 0; }

bool ErrorOutputIsTerminal() { return isatty(STDERR_FILENO) != 0; }

bool OutputIsTerminal() { return isatty(STDOUT_FILENO) != 0; }

int TerminalColumns() {
  winsize size = {};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

namespace {

// A hidden line (a password) is read byte by byte straight into the caller's
// buffer: through stdio it would also stay in the stream's own buffer, which
// no one wipes.
bool ReadUnbufferedLine(char* line, size_t size) {
  size_t used = 0;
  char c;
  bool ended = false;
  while (!ended && read(STDIN_FILENO, &c, 1) == 1) {
    ended = c == '\n';
    if (!ended && used + 1 < size) line[used++] = c;
  }
  line[used] = 0;
  return ended || used > 0;
}

}  // namespace

bool ReadTerminalLine(char* line, size_t size, bool hidden) {
  termios saved;
  const bool echoOff = hidden && tcgetattr(STDIN_FILENO, &saved) == 0;
  if (echoOff) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  const bool read = hidden ? ReadUnbufferedLine(line, size) : std::fgets(line, static_cast<int>(size), stdin) != nullptr;
  if (echoOff) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::fputc('\n', stderr);
  }
  if (!read) {
    line[0] = 0;
    return false;
  }
  line[std::strcspn(line, "\r\n")] = 0;
  return true;
}

}  // namespace vnk::platform
