// Information lines go to standard output, error lines to standard error.
// Without a terminal on standard input nothing is asked: existing files are
// kept, a missing volume or password fails, a failed write is not retried.
#include "terminal_ui.h"

#include <cstdio>
#include <cstring>

#include "app/shell_state.h"
#include "app/temp_folder.h"
#include "app/user_interface.h"
#include "platform/platform.h"
#include "support/strings.h"
#include "terminal_text.h"

namespace vnk {

TerminalOptions gTerminalOptions;

namespace {

int gShownPercent = -1;

// A line of up to 4,096 bytes (a log line, a question with a name in it),
// shown with its control characters written out.
struct Shown {
  explicit Shown(const char* text) { EscapeControlCharacters(text, escaped, sizeof escaped); }
  char escaped[EscapedSize(4096)];
};

// Asks a question and reads the answer; false when no one can answer. The
// question's own line breaks stay: only `name` (which may come from the
// archive) is escaped into it, where the format has a "%s".
bool Ask(const char* format, const char* name, char* answer, size_t size, bool hidden = false) {
  if (!platform::InputIsTerminal()) return false;
  EndProgressLine();
  std::fprintf(stderr, format, Shown(name).escaped);
  std::fflush(stderr);
  return platform::ReadTerminalLine(answer, size, hidden);
}

}  // namespace

void EndProgressLine() {
  if (gShownPercent < 0) return;
  std::fputc('\n', stderr);
  gShownPercent = -1;
}

void AppendLogLine(bool isError, const char* text) {
  if (isError) {
    EndProgressLine();
    std::fprintf(stderr, "%s\n", Shown(text).escaped);
    return;
  }
  if (gTerminalOptions.quiet) return;
  EndProgressLine();
  std::fprintf(stdout, "%s\n", Shown(text).escaped);
  std::fflush(stdout);
}

void UpdateProgress(uint64_t total, uint64_t done) {
  if (!gTerminalOptions.progress || gTerminalOptions.quiet || total == 0) return;
  const int percent = done >= total ? 100 : static_cast<int>(done * 100 / total);
  if (percent == gShownPercent) return;
  gShownPercent = percent;
  char bar[41];
  const int filled = percent * 40 / 100;
  std::memset(bar, '#', filled);
  std::memset(bar + filled, '.', 40 - filled);
  bar[40] = 0;
  std::fprintf(stderr, "\r[%s] %3d%%", bar, percent);
  std::fflush(stderr);
}

// There are no windows; this is where an interrupt (Ctrl+C) becomes a cancel,
// which the engine acts on at its next check and cleans up after.
void PumpOneMessage() {
  if (platform::TakeInterrupt()) gShellState.cancelState = kCancelRequested;
}

// A terminating error ends the process right after this: a self-extractor's
// temporary folder goes now.
void FinalWait() {
  EndProgressLine();
  RemoveTempFolder();
}

bool AskYesNo(const char* question, const char* title, bool withoutTerminal) {
  char prompt[kScriptLineSize + 64];
  std::snprintf(prompt, sizeof prompt, "%s%s%s [y/n]: ", title, title[0] ? ": " : "", question);
  for (;;) {
    char answer[16];
    if (!Ask("%s", prompt, answer, sizeof answer)) return withoutTerminal;
    if (answer[0] == 'y' || answer[0] == 'Y') return true;
    if (answer[0] == 'n' || answer[0] == 'N') return false;
  }
}

bool ShowPasswordPrompt(const char* fileName, char* password, size_t size) {
  // Without a terminal the password stays empty: the entry then fails with
  // "Wrong password" (encrypted headers end the run), rather than the run
  // waiting for an answer. The hint says how to give one.
  if (!Ask("Password for %s: ", fileName, password, size, true)) {
    password[0] = 0;
    if (!platform::InputIsTerminal()) {
      EndProgressLine();
      std::fprintf(stderr, "%s is encrypted and there is no terminal to ask for the password on: give it with -p\n",
                   Shown(fileName).escaped);
    }
  }
  return true;
}

bool AskNextVolume(char* name) {
  char answer[kNameBufferSize];
  if (!Ask("The next volume %s was not found.\nIts name (Enter: try again): ", name, answer, sizeof answer)) {
    return false;
  }
  if (answer[0]) CopyString(name, answer, kNameBufferSize);
  return true;
}

int ShowReplacePrompt(const char* name, uint32_t newSize, uint32_t newTime) {
  for (;;) {
    char answer[16];
    if (!Ask("%s exists. Replace it? [y]es, [n]o, [A]ll, n[e]ver, [r]ename, [c]ancel: ", name, answer, sizeof answer)) {
      return kReplaceNo;
    }
    switch (answer[0]) {
      case 'y': case 'Y': return kReplaceYes;
      case 'n': case 'N': return kReplaceNo;
      case 'A': case 'a': return kReplaceYesToAll;
      case 'e': case 'E': return kReplaceNoToAll;
      case 'r': case 'R': return kReplaceRename;
      case 'c': case 'C': return kReplaceCancel;
    }
  }
}

bool ShowRenamePrompt(char* name) {
  char answer[kNameBufferSize];
  if (!Ask("New name: ", name, answer, sizeof answer) || !answer[0]) return false;
  // The same limit as the rename dialog: 79 characters.
  CopyString(name, answer, 80);
  return true;
}

bool AskRetryQuestion(const char* text, const char* caption) {
  char question[1400];
  std::snprintf(question, sizeof question, "%s: %s", caption, text);
  char answer[16];
  return Ask("%s\nRetry? [y/n]: ", question, answer, sizeof answer) && (answer[0] == 'y' || answer[0] == 'Y');
}

}  // namespace vnk
