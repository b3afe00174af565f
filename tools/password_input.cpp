/*
 * Fills the caller's kPasswordSize buffer from a command-line word or from two hidden terminal
 * reads, wiping the copies made on the way.
 */
#include "password_input.h"

#include <cstdio>
#include <cstring>

#include "base/strings.h"
#include "platform/platform.h"
#include "support/memory.h"
#include "terminal_ui.h"

namespace vnk {

bool TakePasswordArgument(char* argument, char* password) {
  const bool fits = CopySecret(password, argument, kPasswordSize);
  // Byte by byte, as CopySecret reads it: no library call loads the word.
  for (volatile char* p = argument; *p; p++) *p = 0;
  return fits;
}

bool AskNewPassword(char* password, const char** error) {
  // Emptied first, so that every failure, the one with no terminal included, leaves an empty
  // password.
  password[0] = 0;
  if (!platform::InputIsTerminal()) {
    *error = "no terminal to ask for the password on";
    return false;
  }
  char again[kPasswordSize];
  EndProgressLine();
  std::fputs("Password: ", stderr);
  std::fflush(stderr);
  bool ok = platform::ReadTerminalLine(password, kPasswordSize, true);
  if (ok) {
    std::fputs("Password again: ", stderr);
    std::fflush(stderr);
    ok = platform::ReadTerminalLine(again, sizeof again, true);
  }
  if (!ok) {
    *error = "no password typed";
  } else if (std::strcmp(password, again) != 0) {
    *error = "the two passwords differ";
    ok = false;
  }
  // `again` is wiped on every path past the prompts, and `password` on every failure, so only a
  // matching pair survives.
  WipeMemory(again, sizeof again);
  if (!ok) WipeMemory(password, kPasswordSize);
  return ok;
}

}  // namespace vnk
