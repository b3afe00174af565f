#include "self_extractor_script.h"

#include <cstdio>
#include <string>

#include "app/delete_matching.h"
#include "app/extraction_run.h"
#include "app/message_log.h"
#include "app/program_command.h"
#include "app/script.h"
#include "app/script_host.h"
#include "app/sfx_settings.h"
#include "app/shell_state.h"
#include "app/shortcuts.h"
#include "app/temp_folder.h"
#include "platform/platform.h"
#include "terminal_ui.h"

namespace vnk::vnkx {

namespace {

// The script's host on a terminal: no dialog, no registry; questions are
// asked when a person is at the terminal and taken as Yes otherwise, as the
// module's silent switch takes them.
class TerminalScriptHost final : public ScriptHost {
 public:
  explicit TerminalScriptHost(std::string* destination) : destination_(destination) {}

  void SetTitle(const char*) override {}
  void SetDestination(const char* folder) override {
    if (destination_) *destination_ = folder;
  }
  void AddDestinationChoice(const char*) override {}
  bool AskYesNo(const char* question, const char* title) override { return vnk::AskYesNo(question, title, true); }
  void EndDialog(int) override {}
  bool ReadProgramFilesFolder(char*, size_t) override { return false; }
  bool ReadSavedDestination(const char*, char*, size_t) override { return false; }
  void WriteSavedDestination(const char*, const char*) override {}

  // Linux programs take no switches glued to their names, and a "/" there
  // separates folders: only quotes and spaces end the program.
  void RunProgram(char* command, bool isPresetup) override {
    ProgramCommand prepared;
    if (!PrepareProgramCommand(command, kScriptLineSize, gShellState.commandTail, isPresetup, false, &prepared)) {
      return;
    }
    MakeRunnable(prepared.program);
    LogInfo("Running %s", prepared.program);
    platform::ProgramRequest request{prepared.program, prepared.parameters, nullptr, false};
    platform::ProcessId process = platform::kNoProcess;
    if (!platform::StartProgram(request, &process)) {
      LogErrorLine("Cannot run %s", prepared.program);
      return;
    }
    if (isPresetup || gSfxSettings.tempMode) platform::WaitForProgram(process, nullptr);
    platform::ReleaseProgram(process);
  }
  void DeleteMatching(const char* mask) override { vnk::DeleteMatching(mask); }
  void CreateShortcutFromFields(const char* const fields[6]) override {
    vnk::CreateShortcutFromFields(fields, ShortcutKind::DesktopLauncher);
  }

 private:
  std::string* destination_;
};

// Prints the actions instead of carrying them out, under a heading that
// only appears when there is something to list.
class ListingHost final : public ScriptHost {
 public:
  void SetTitle(const char*) override {}
  void SetDestination(const char*) override {}
  void AddDestinationChoice(const char*) override {}
  bool AskYesNo(const char*, const char*) override { return true; }
  void EndDialog(int) override {}
  bool ReadProgramFilesFolder(char*, size_t) override { return false; }
  bool ReadSavedDestination(const char*, char*, size_t) override { return false; }
  void WriteSavedDestination(const char*, const char*) override {}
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
    std::printf("  %s%s%s\n", keyword, value ? "=" : "", value ? value : "");
  }

 private:
  bool headed_ = false;
};

}  // namespace

SelfExtractorScript::SelfExtractorScript(const char* archive, char* password, const Options& options)
    : options_(options) {
  if (archive) ReadComment(archive, password);
}

void SelfExtractorScript::RunPass(ScriptPass pass, std::string* destination) {
  if (!gShellState.comment) return;
  TerminalScriptHost host(destination);
  RunScript(host, gShellState.comment, pass);
  // The script's Overwrite acts in every pass; the user's -y or -n wins.
  if (options_.replaceAll || options_.skipAll) {
    gSfxSettings.overwriteAll = options_.replaceAll;
    gSfxSettings.skipAll = options_.skipAll;
  }
}

bool SelfExtractorScript::ChooseDestination(std::string& destination) {
  RunPass(kPassEarly);
  RunPass(kPassTempFolder, &destination);
  return gShellState.cancelState == kRunning;
}

void SelfExtractorScript::BeforeExtraction() {
  RunPass(kPassPresetup);
  RunPass(kPassDelete);
}

void SelfExtractorScript::AfterExtraction() {
  RunPass(kPassShortcut);
  if (gShellState.cancelState == kRunning && gShellState.errorCount == 0) RunPass(kPassSetup);
  RemoveTempFolder();
}

void ListScriptActions(const char* archive, char* password) {
  ReadComment(archive, password);
  if (!gShellState.comment) return;
  ListingHost host;
  RunScript(host, gShellState.comment, kPassEarly);
  if (gSfxSettings.tempMode) host.Print("TempMode (into a new temporary folder, removed at the end)", nullptr);
  for (ScriptPass pass : {kPassPresetup, kPassDelete, kPassShortcut, kPassSetup}) {
    RunScript(host, gShellState.comment, pass);
  }
}

}  // namespace vnk::vnkx
