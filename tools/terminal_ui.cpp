// Information lines go to standard output, error lines and warnings to
// standard error with the program's name in front. Without a terminal on
// standard input nothing is asked: an existing file is kept (and that is
// said), a missing volume or password fails, a failed write is not retried.
#include "terminal_ui.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/strings.h"
#include "platform/platform.h"
#include "support/path_names.h"
#include "support/run.h"
#include "terminal_text.h"

namespace vnk {

TerminalOptions gTerminalOptions;
ProgressLine gProgressLine;

namespace {

// Per-file lines go into the progress line rather than onto lines of their own.
bool gFileLinesInProgress = false;
unsigned gKeptExisting = 0;

// A line of up to 4,096 bytes (a log line, a question with a name in it),
// shown with its control characters written out.
struct Shown {
  explicit Shown(const char* text) { EscapeControlCharacters(text, escaped, sizeof escaped); }
  char escaped[EscapedSize(4096)];
};

// A name the engine gives the front end (folders separated by "\"), as the
// engine's own lines show it: with "/" on POSIX.
std::string ShownName(const char* name) {
  char shown[kNameBufferSize];
  ShownArchivedName(name, shown);
  return shown;
}

// Asks a question and reads the answer; false when no one can answer. The
// question's own line breaks stay: only `name` (which may come from the
// archive) is escaped into it, where the format has a "%s".
bool CanAsk() { return platform::InputIsTerminal() && !gTerminalOptions.noQuestions; }

bool Ask(const char* format, const char* name, char* answer, size_t size, bool hidden = false) {
  if (!CanAsk()) return false;
  EndProgressLine();
  std::fprintf(stderr, format, Shown(name).escaped);
  std::fflush(stderr);
  return platform::ReadTerminalLine(answer, size, hidden);
}

// A text from the archive's script with its line breaks kept: each line is
// escaped on its own.
std::string ShownLines(const char* text) {
  std::string shown;
  for (const char* line = text;;) {
    const char* end = std::strchr(line, '\n');
    const std::string part(line, end ? static_cast<size_t>(end - line) : std::strlen(line));
    shown += Shown(part.c_str()).escaped;
    if (!end) return shown;
    shown += '\n';
    line = end + 1;
  }
}

}  // namespace

void StartTerminal(const char* programName, bool quiet, bool verbose) {
  gTerminalOptions.programName = programName;
  gTerminalOptions.quiet = quiet;
  gTerminalOptions.verbose = verbose;
  gProgressLine.Enable(!quiet && platform::ErrorOutputIsTerminal());
  gFileLinesInProgress = gProgressLine.Enabled() && platform::OutputIsTerminal() && !verbose;
}

void EndProgressLine() { gProgressLine.Clear(); }

void PrintWarning(const std::string& message) {
  EndProgressLine();
  std::fprintf(stderr, "%s: %s\n", gTerminalOptions.programName, Shown(message.c_str()).escaped);
  std::fflush(stderr);
}

unsigned KeptExistingFiles() { return gKeptExisting; }

void TerminalFrontEnd::AppendLogLine(bool isError, const char* text) {
  if (isError) {
    PrintWarning(text);
    return;
  }
  if (gTerminalOptions.quiet || gTerminalOptions.holdInformation) return;
  EndProgressLine();
  std::FILE* out = gTerminalOptions.informationOnErrorOutput ? stderr : stdout;
  std::fprintf(out, "%s\n", Shown(text).escaped);
  std::fflush(out);
}

void TerminalFrontEnd::ShowFileLine(const char* text) {
  if (gFileLinesInProgress) {
    gProgressLine.SetLabel(text);
  } else {
    AppendLogLine(false, text);
  }
}

void TerminalFrontEnd::UpdateProgress(uint64_t total, uint64_t done) {
  if (!gTerminalOptions.holdInformation) gProgressLine.Update(total, done);
}

// There are no windows; this is where an interrupt (Ctrl+C) becomes a cancel,
// which the engine acts on at its next check and cleans up after.
void TerminalFrontEnd::PumpOneMessage() {
  if (platform::TakeInterrupt() && run_) run_->cancelState = kCancelRequested;
}

void TerminalFrontEnd::FinalWait() {
  // An interrupted run ends here, not through the end of the run's own
  // report: it is said once.
  if (run_ && run_->Result() == ExitCode::Cancelled) PrintWarning("cancelled");
  EndProgressLine();
}

bool AskYesNo(const char* question, const char* title, bool withoutTerminal, AnswerOnEnter onEnter,
              WhenSilent whenSilent) {
  const char* choices = onEnter == AnswerOnEnter::No ? " [y/N]: " : " [y/n]: ";
  const std::string prompt = ShownLines(title) + (title[0] ? ": " : "") + ShownLines(question) + choices;
  for (;;) {
    char answer[16];
    const bool canAsk = whenSilent == WhenSilent::Too ? platform::InputIsTerminal() : CanAsk();
    if (!canAsk) return withoutTerminal;
    EndProgressLine();
    std::fputs(prompt.c_str(), stderr);
    std::fflush(stderr);
    if (!platform::ReadTerminalLine(answer, sizeof answer, false)) return withoutTerminal;
    if (answer[0] == 'y' || answer[0] == 'Y') return true;
    if (answer[0] == 'n' || answer[0] == 'N') return false;
    if (!answer[0] && onEnter == AnswerOnEnter::No) return false;
  }
}

bool TerminalFrontEnd::ShowPasswordPrompt(const char* fileName, char* password, size_t size) {
  // Without a terminal the password stays empty, rather than the run waiting
  // for an answer: once, the line says how to give one.
  if (!Ask("Password for %s: ", ShownName(fileName).c_str(), password, size, true)) {
    password[0] = 0;
    if (!CanAsk() && !passwordHintGiven_) {
      passwordHintGiven_ = true;
      PrintWarning(ShownName(fileName) + ": a password is needed: give -pPASSWORD or --password=PASSWORD");
    }
  }
  return true;
}

bool TerminalFrontEnd::AskNextVolume(char* name) {
  char answer[kNameBufferSize];
  if (!Ask("The next volume %s was not found.\nIts name (Enter: try again): ", ShownName(name).c_str(), answer,
           sizeof answer)) {
    if (!CanAsk()) PrintWarning("the next volume " + ShownName(name) + " was not found");
    return false;
  }
  if (answer[0]) CopyString(name, answer, kNameBufferSize);
  return true;
}

int TerminalFrontEnd::ShowReplacePrompt(const char* name, uint32_t /*newSize*/, uint32_t /*newTime*/) {
  for (;;) {
    char answer[16];
    if (!Ask("%s exists. Replace it? [y]es, [n]o, [A]ll, n[e]ver, [r]ename, [c]ancel: ", ShownName(name).c_str(),
             answer, sizeof answer)) {
      if (!CanAsk()) {
        // No one to ask: the file is kept, and that is said and counted.
        PrintWarning("skipped " + ShownName(name) + ": exists (use -y to replace)");
        gKeptExisting++;
        if (run_) run_->SetExitCode(ExitCode::Warning);
      }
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

bool TerminalFrontEnd::ShowRenamePrompt(char* name) {
  char answer[kNameBufferSize];
  if (!Ask("New name: ", name, answer, sizeof answer) || !answer[0]) return false;
  // The same limit as the rename dialog: 79 characters.
  CopyString(name, answer, 80);
  return true;
}

bool TerminalFrontEnd::AskRetryQuestion(const char* text, const char* caption) {
  char question[1400];
  std::snprintf(question, sizeof question, "%s: %s", caption, text);
  char answer[16];
  return Ask("%s\nRetry? [y/n]: ", question, answer, sizeof answer) && (answer[0] == 'y' || answer[0] == 'Y');
}

}  // namespace vnk
