// The command-line tools' front end for the engine's callbacks: log lines on
// the terminal, one progress line, and questions asked only when a person can
// answer them (standard input is a terminal).
#pragma once
#include <string>

#include "progress_line.h"
#include "vnk/front_end.h"

namespace vnk {

class Run;

struct TerminalOptions {
  const char* programName = "vnkx";  // in front of every error and warning
  bool quiet = false;    // no information lines, no progress
  bool verbose = false;  // a line per file even where the progress line could show it
  // Information lines are held back (a walk over the archive's headers
  // before the run, a listing): errors still show.
  bool holdInformation = false;
  // Nothing is asked, as if there were no terminal (a silent script).
  bool noQuestions = false;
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

// The engine's front end on the terminal: log lines, the progress line and
// the questions, as above. An interrupt (Ctrl+C, a termination request)
// becomes a cancel of the run attached, which the engine acts on at its next
// check.
class TerminalFrontEnd final : public FrontEnd {
 public:
  void Attach(Run& run) { run_ = &run; }

  void AppendLogLine(bool isError, const char* text) override;
  void ShowFileLine(const char* text) override;
  void UpdateProgress(uint64_t total, uint64_t done) override;
  void PumpOneMessage() override;
  // Takes the progress line away; an interrupted run says so once.
  void FinalWait() override;
  bool ShowPasswordPrompt(const char* fileName, char* password, size_t size) override;
  bool AskNextVolume(char* name) override;
  int ShowReplacePrompt(const char* name, uint32_t newSize, uint32_t newTime) override;
  bool ShowRenamePrompt(char* name) override;
  bool AskRetryQuestion(const char* text, const char* caption) override;

 private:
  Run* run_ = nullptr;
  bool passwordHintGiven_ = false;
};

}  // namespace vnk
