#include "self_extractor_script.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/delete_matching.h"
#include "app/extraction_run.h"
#include "app/html_text.h"
#include "app/program_command.h"
#include "app/script.h"
#include "app/script_host.h"
#include "app/sfx_settings.h"
#include "app/shell_state.h"
#include "app/shortcuts.h"
#include "app/temp_folder.h"
#include "platform/platform.h"
#include "support/memory.h"
#include "support/message_log.h"
#include "support/run.h"
#include "terminal_text.h"
#include "terminal_ui.h"

namespace vnk::vnkx {

namespace {

// A Path value is taken when it is a Linux path relative to the current
// folder or to the home folder ("~/..."); a Windows form (a drive, a root
// "\", a network path or an unexpanded %variable%) and an absolute path
// are left out with a notice.
bool LinuxDestination(const char* value, std::string& folder) {
  if (value[0] == '~' && (!value[1] || value[1] == '/' || value[1] == '\\')) {
    char home[kNameBufferSize];
    if (!platform::GetEnvironmentValue("HOME", home, sizeof home) || !home[0]) return false;
    folder = std::string(home) + (value[1] ? value + 1 : "");
    return true;
  }
  if (!value[0] || value[0] == '\\' || value[0] == '/' || (value[1] == ':') || std::strchr(value, '%')) return false;
  folder = value;
  return true;
}

// The script's host on a terminal: no dialog, no registry; questions are
// asked when a person is at the terminal and taken as Yes otherwise, as the
// module's silent switch takes them.
class TerminalScriptHost final : public ScriptHostWithoutWindows {
 public:
  // `checkPath`: the destination comes from the script's Path and must be
  // a Linux path; otherwise it is the run's own (a TempMode folder).
  // `failedCode` holds the exit code of the first program that failed.
  TerminalScriptHost(ShellState& shell, std::string* destination, std::string* title, bool checkPath, int* failedCode)
      : shell_(shell), destination_(destination), title_(title), checkPath_(checkPath), failedCode_(failedCode) {}

  void SetTitle(const char* title) override {
    if (title_) *title_ = title;
  }
  void SetDestination(const char* folder) override {
    if (!destination_) return;
    std::string local;
    if (!checkPath_) {
      *destination_ = folder;
    } else if (LinuxDestination(folder, local)) {
      *destination_ = local;
    } else {
      PrintWarning(std::string("the script's destination ") + folder + " is no Linux path: left out");
    }
  }
  bool AskYesNo(const char* question, const char* title) override {
    return shell_.settings.silent != 0 || vnk::AskYesNo(question, title, true);
  }

  // Linux programs take no switches glued to their names, and a "/" there
  // separates folders: only quotes and spaces end the program.
  //
  // A program runs in the foreground, with the terminal, and the installer
  // waits for it, as a shell script would run it: it can ask the user, and
  // its exit code is the installer's when it fails. A program after a failed
  // one is not run: it may rely on what that one did.
  void RunProgram(char* command, bool isPresetup) override {
    ProgramCommand prepared;
    if (!PrepareProgramCommand(command, kScriptLineSize, shell_.commandTail, isPresetup, false, &prepared)) {
      return;
    }
    Run& run = shell_.run;
    if (*failedCode_) {
      PrintWarning(std::string("not running ") + prepared.program + ": a program before it failed");
      return;
    }
    MakeRunnable(run.files, prepared.program);
    LogInfo(run, "Running %s", prepared.program);
    EndProgressLine();
    std::fflush(stdout);
    platform::ProgramRequest request{prepared.program, prepared.parameters, nullptr, false};
    platform::ProcessId process = platform::kNoProcess;
    if (!platform::StartProgram(request, &process)) {
      LogErrorLine(run, "Cannot run %s", prepared.program);
      return;
    }
    const int code = platform::WaitForProgram(process, nullptr);
    platform::ReleaseProgram(process);
    if (code > 0) {
      LogErrorLine(run, "%s ended with exit code %d", prepared.program, code);
      *failedCode_ = code;
    }
  }
  void DeleteMatching(const char* mask) override { vnk::DeleteMatching(shell_.run, mask); }
  void CreateShortcutFromFields(const char* const fields[6]) override {
    vnk::CreateShortcutFromFields(shell_.run, fields, ShortcutKind::DesktopLauncher);
  }

 private:
  ShellState& shell_;
  std::string* destination_;
  std::string* title_;
  bool checkPath_;
  int* failedCode_;
};

// Whether the script has a Setup command: a Setup that is skipped says why.
class SetupFinder final : public ScriptHostWithoutWindows {
 public:
  void RunProgram(char*, bool) override { found = true; }
  void DeleteMatching(const char*) override {}
  void CreateShortcutFromFields(const char* const[6]) override {}

  bool found = false;
};

void ExplainSkippedSetup(ShellState& shell, const char* reason) {
  if (!shell.comment) return;
  SetupFinder finder;
  RunScript(shell, finder, shell.comment, kPassSetup);
  if (finder.found) PrintWarning(std::string("the Setup programs were not run: ") + reason);
}

// A start or license text as plain lines, each with its control characters
// written out.
void ShowText(const char* text) {
  char* plain = HtmlToPlain(text);
  const char* shown = plain ? plain : text;
  for (const char* line = shown; *line;) {
    const char* end = std::strchr(line, '\n');
    std::string part(line, end ? static_cast<size_t>(end - line) : std::strlen(line));
    if (!part.empty() && part.back() == '\r') part.pop_back();  // script lines end in CR LF
    char escaped[EscapedSize(4096)];
    EscapeControlCharacters(part.substr(0, 4096).c_str(), escaped, sizeof escaped);
    std::printf("%s\n", escaped);
    if (!end) break;
    line = end + 1;
  }
  FreeMemory(plain);
}

// Prints the actions instead of carrying them out, under a heading that
// only appears when there is something to list. The listing is how a user
// checks an installer before running it: every value has its control
// characters written out, so that no escape sequence can hide a command
// behind a harmless line.
class ListingHost final : public ScriptHostWithoutWindows {
 public:
  void RunProgram(char* command, bool isPresetup) override { Print(isPresetup ? "Presetup" : "Setup", command); }
  void DeleteMatching(const char* mask) override { Print("Delete", mask); }
  void CreateShortcutFromFields(const char* const fields[6]) override {
    // The fields as the script gave them; empty trailing ones left out.
    int used = 6;
    while (used > 2 && !fields[used - 1][0]) used--;
    std::string joined;
    for (int i = 0; i < used; i++) joined += (i ? "," : "") + std::string(fields[i]);
    Print("Shortcut", joined.c_str());
  }

  void Print(const char* keyword, const char* value) {
    if (!headed_) {
      std::printf("Script actions (carried out when the self-extractor starts itself, unless --no-run):\n");
      headed_ = true;
    }
    std::printf("  %s%s%s\n", keyword, value ? "=" : "", value ? EscapedText(value).c_str() : "");
  }

 private:
  bool headed_ = false;
};

}  // namespace

SelfExtractorScript::SelfExtractorScript(ShellState& shell, const char* archive, const Options& options)
    : shell_(shell), options_(options) {
  if (archive) ReadComment(shell_, archive);
}

SelfExtractorScript::~SelfExtractorScript() { RemoveTempFolder(shell_); }

// Whether the script asks for silence: then nothing is asked and no text is
// shown, as the module's silent modes ask no questions.
bool SelfExtractorScript::ScriptIsSilent() const { return shell_.settings.silent != 0; }

void SelfExtractorScript::RunPass(ScriptPass pass, std::string* destination) {
  if (!shell_.comment) return;
  TerminalScriptHost host(shell_, destination, pass == kPassLicense ? &licenseTitle_ : &title_, pass == kPassDialog,
                          &failedCode_);
  RunScript(shell_, host, shell_.comment, pass);
  // The script's Overwrite acts in every pass; the user's -y or -n wins.
  if (options_.replaceAll || options_.skipAll) {
    shell_.run.overwriteAll = options_.replaceAll;
    shell_.run.skipAll = options_.skipAll;
  }
  gTerminalOptions.noQuestions = ScriptIsSilent();
}

// The title and start text, once, before anything is done.
void SelfExtractorScript::ShowStart() {
  const bool shown = !ScriptIsSilent() && !options_.quiet;
  if (shown && !title_.empty()) {
    char escaped[EscapedSize(kScriptLineSize)];
    EscapeControlCharacters(title_.c_str(), escaped, sizeof escaped);
    std::printf("%s\n%s\n", escaped, std::string(std::strlen(escaped), '=').c_str());
  }
  char*& startText = shell_.settings.startText;
  if (shown && startText) {
    ShowText(startText);
    std::printf("\n");
  }
  FreeMemory(startText);
  startText = nullptr;
  std::fflush(stdout);
}

// A license is shown and must be accepted: on a terminal by answering y,
// elsewhere by -y. A silent script accepts it, as the module's silent mode
// does without showing it.
bool SelfExtractorScript::AcceptLicense() {
  char* license = shell_.settings.licenseText;
  shell_.settings.licenseText = nullptr;
  if (!license) return true;
  bool accepted = ScriptIsSilent() || options_.replaceAll;
  if (!accepted) {
    if (!licenseTitle_.empty()) std::printf("%s\n\n", EscapedText(licenseTitle_).c_str());
    ShowText(license);
    std::fflush(stdout);
    if (!platform::InputIsTerminal()) {
      PrintWarning("the license must be accepted: run this on a terminal, or give -y to accept it");
    } else {
      accepted = vnk::AskYesNo("Do you accept the license?", "", false, AnswerOnEnter::No);
    }
  }
  FreeMemory(license);
  if (!accepted) shell_.run.cancelState = kCancelRequested;
  return accepted;
}

bool SelfExtractorScript::ChooseDestination(std::string& destination) {
  RunPass(kPassEarly);
  std::string proposed;
  RunPass(kPassDialog, &proposed);
  if (destination.empty() && !proposed.empty()) destination = proposed;
  ShowStart();
  RunPass(kPassLicense);
  if (!AcceptLicense()) return false;
  // -o wins over TempMode: the files go into the folder the user named,
  // which is theirs and stays; the run is then no TempMode run.
  const bool outputGiven = !options_.destination.empty();
  RunPass(kPassTempFolder, outputGiven ? nullptr : &destination);
  if (outputGiven) shell_.settings.tempMode = false;
  return shell_.run.cancelState == kRunning && !shell_.run.Ended();
}

bool SelfExtractorScript::BeforeExtraction() {
  RunPass(kPassPresetup);
  if (failedCode_) {
    PrintWarning("a Presetup program failed: nothing was extracted");
    ExplainSkippedSetup(shell_, "a Presetup program failed");
    RemoveTempFolder(shell_);
    return false;
  }
  RunPass(kPassDelete);
  return true;
}

void SelfExtractorScript::AfterExtraction() {
  RunPass(kPassShortcut);
  const Run& run = shell_.run;
  if (run.Ended()) {
    // Nothing more runs after a terminating error.
  } else if (run.cancelState != kRunning) {
    ExplainSkippedSetup(shell_, "the installation was cancelled");
  } else if (run.errorCount != 0) {
    ExplainSkippedSetup(shell_, "errors were reported");
  } else {
    RunPass(kPassSetup);
  }
  RemoveTempFolder(shell_);
}

void ListScriptActions(Run& run, const char* archive) {
  ShellState shell(run);
  ReadComment(shell, archive);
  if (!shell.comment) return;
  ListingHost host;
  RunScript(shell, host, shell.comment, kPassEarly);
  if (shell.settings.tempMode) host.Print("TempMode (into a new temporary folder, removed at the end)", nullptr);
  for (ScriptPass pass : {kPassPresetup, kPassDelete, kPassShortcut, kPassSetup}) {
    RunScript(shell, host, shell.comment, pass);
  }
}

}  // namespace vnk::vnkx
