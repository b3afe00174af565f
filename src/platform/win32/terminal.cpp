// Win32 backend: console questions and interrupts for the command-line tools.
#include <windows.h>
#include <io.h>

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace vnk::platform {

namespace {

// Process-wide because the system makes it so: the console's control event is
// the process's, and a flag is all its handler sets. TakeInterrupt hands it
// to a run.
volatile LONG gInterrupted = 0;

BOOL WINAPI NoteInterrupt(DWORD) {
  InterlockedExchange(&gInterrupted, 1);
  return TRUE;
}

}  // namespace

bool InputIsTerminal() { return _isatty(_fileno(stdin)) != 0; }

bool ErrorOutputIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

bool OutputIsTerminal() { return _isatty(_fileno(stdout)) != 0; }

int TerminalColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) {
    return info.srWindow.Right - info.srWindow.Left + 1;
  }
  return 80;
}

namespace {

// A hidden line (a password) is read byte by byte straight into the caller's
// buffer: through stdio it would also stay in the stream's own buffer, which
// no one wipes.
bool ReadUnbufferedLine(HANDLE input, char* line, size_t size) {
  size_t used = 0;
  char c;
  DWORD got = 0;
  bool ended = false;
  while (!ended && ReadFile(input, &c, 1, &got, nullptr) && got == 1) {
    ended = c == '\n';
    if (!ended && used + 1 < size) line[used++] = c;
  }
  line[used] = 0;
  return ended || used > 0;
}

}  // namespace

bool ReadTerminalLine(char* line, size_t size, bool hidden) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD saved = 0;
  const bool echoOff = hidden && GetConsoleMode(input, &saved);
  if (echoOff) SetConsoleMode(input, saved & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
  const bool read =
      hidden ? ReadUnbufferedLine(input, line, size) : std::fgets(line, static_cast<int>(size), stdin) != nullptr;
  if (echoOff) {
    SetConsoleMode(input, saved);
    std::fputc('\n', stderr);
  }
  if (!read) {
    line[0] = 0;
    return false;
  }
  line[std::strcspn(line, "\r\n")] = 0;
  return true;
}

void CatchInterrupts() { SetConsoleCtrlHandler(NoteInterrupt, TRUE); }

bool TakeInterrupt() { return InterlockedExchange(&gInterrupted, 0) != 0; }

}  // namespace vnk::platform
