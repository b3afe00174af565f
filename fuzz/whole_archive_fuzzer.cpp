// libFuzzer target: a whole self-extractor or archive, taken the way the
// module and vnkx take it. Every input goes through
//   - the replacement-texts block ahead of the archive,
//   - the archive comment, and every pass of the script in it, with the
//     start and license texts rendered in every way the text view has,
//   - a test run, as vnkx -t makes it (password given),
//   - and a real extraction, as the module's Install makes it (password
//     asked for), between the Presetup and Delete passes and the Shortcut
//     and Setup passes,
// through the engine's own calls and the scripted front end. The script's
// host carries out what stays inside the destination (FuzzScriptHost). The
// module's passes make one run and the test another, as the module and
// vnkx are two programs: a terminating error ends its run where the program
// would end, and the other run still goes.
//
// Input: one or more volumes, separated by kVolumeSeparator. Each volume's
// header checks are repaired before the run (header_repair.h). The volumes
// are written into a scratch folder whose destination folder is the current
// folder during the extraction; a change anywhere else stops the process
// (write_trap.h, scratch_folder.h). Terminating errors end one stage of the
// run, not the process (contained_run.h), and each stage decodes at most
// kStageOutputBudget bytes.
//
// The corpus was packed with the password kPassword: encrypted entries and
// headers decrypt, and a mutation of their bytes reaches the decoders and the
// header parser through a real decryption.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/browser_document.h"
#include "app/delete_matching.h"
#include "app/desktop_entry.h"
#include "app/extraction_run.h"
#include "app/html_rich_text.h"
#include "app/html_text.h"
#include "app/program_command.h"
#include "app/script.h"
#include "app/shell_state.h"
#include "app/shortcuts.h"
#include "app/text_overrides.h"
#include "base/strings.h"
#include "crypt/crc32.h"
#include "extract/extraction_driver.h"
#include "fuzz_run.h"
#include "header_repair.h"
#include "platform/platform.h"
#include "scratch_folder.h"
#include "support/grow_buffer.h"
#include "support/memory.h"
#include "support/text_encoding.h"

namespace {

using namespace vnk;

constexpr char kPassword[] = "fuzz";
constexpr char kVolumeSeparator[] = "=vnk-next-volume=";
constexpr size_t kMaxVolumes = 8;
// Past the 4 MiB window, so that window wraps are reached, and small enough
// that the slowest decoder (PPM under the sanitizers) ends within seconds.
constexpr uint64_t kRunOutputBudget = 8u << 20;

fuzzing::ScratchFolder* gScratch = nullptr;

// The script's host: the Linux self-extractor's, less what reaches beyond
// the destination. The dialog takes every value and says Yes; there are no
// saved paths. Delete deletes in the destination, as it does there. A
// program is prepared as for a start (its command split, its file found and
// made runnable) and never started; a shortcut's path and launcher text are
// made for both kinds of shortcut and not written (the script may put
// shortcuts anywhere, which is no fault).
class FuzzScriptHost final : public ScriptHostWithoutWindows {
 public:
  explicit FuzzScriptHost(ShellState& shell) : shell_(shell) {}

  bool ReadProgramFilesFolder(char* folder, size_t size) override {
    CopyString(folder, "C:\\Program Files", size);
    return true;
  }
  void RunProgram(char* command, bool isPresetup) override {
    ProgramCommand prepared;
    if (!PrepareProgramCommand(command, kScriptLineSize, shell_.commandTail, isPresetup, false, &prepared)) return;
    MakeRunnable(shell_.run.files, prepared.program);
    actions++;
  }
  void DeleteMatching(const char* mask) override {
    vnk::DeleteMatching(shell_.run, mask);
    actions++;
  }
  void CreateShortcutFromFields(const char* const fields[6]) override {
    char target[kNameBufferSize];
    char arguments[kScriptLineSize];
    if (!SplitShortcutTarget(fields[1], target, arguments, sizeof arguments)) return;
    const char* name = fields[4][0] ? fields[4] : target;
    char linkFolder[kNameBufferSize];
    char linkPath[kNameBufferSize];
    ShortcutPath("C:\\Users\\fuzz\\Desktop", fields[2], name, ShortcutKind::ShellLink, linkFolder, linkPath);
    if (!ShortcutPath("/home/fuzz/Desktop", fields[2], name, ShortcutKind::DesktopLauncher, linkFolder, linkPath)) return;
    DesktopLauncher launcher{linkPath, target, arguments, fields[3][0] ? fields[3] : nullptr,
                             fields[5][0] ? fields[5] : nullptr, "/home/fuzz"};
    GrowBuffer<char> text;
    if (BuildDesktopEntry(launcher, text)) actions++;
  }

  int actions = 0;

 private:
  ShellState& shell_;
};

std::vector<std::vector<uint8_t>> SplitVolumes(const uint8_t* data, size_t size) {
  const size_t separatorSize = sizeof kVolumeSeparator - 1;
  std::vector<std::vector<uint8_t>> volumes(1);
  for (size_t at = 0; at < size;) {
    if (volumes.size() < kMaxVolumes && size - at >= separatorSize &&
        std::memcmp(data + at, kVolumeSeparator, separatorSize) == 0) {
      volumes.emplace_back();
      at += separatorSize;
      continue;
    }
    volumes.back().push_back(data[at++]);
  }
  return volumes;
}

// What the text view does with a start or license text: the browser's
// document, the formatted rendering of an HTML text, and the plain rendering
// (plain text made HTML first).
void RenderText(char*& text) {
  if (!text) return;
  const size_t length = std::strlen(text);
  std::vector<char> document(BrowserDocumentSize(length));
  BuildBrowserDocument(text, true, document.data(), document.size());
  if (IsHtmlText(text)) {
    RichText rich;
    static_cast<void>(HtmlToRichText(text, &rich));
  }
  if (char* buffer = static_cast<char*>(AllocateMemory(HtmlBufferSize(length)))) {
    std::memcpy(buffer, text, length + 1);
    if (IsHtmlText(buffer) || PlainToHtml(buffer)) FreeMemory(HtmlToPlain(buffer));
    FreeMemory(buffer);
  }
  FreeMemory(text);
  text = nullptr;
}

// A run of one of the programs. The front end answers the password whenever
// asked, the replace question a few times, and Cancel to the rest. With
// VNK_FUZZ_LOG set in the environment the engine's log lines go to stderr,
// to see what an input does.
void Prepare(fuzzing::FuzzRun& program) {
  program.frontEnd.echoToStderr = std::getenv("VNK_FUZZ_LOG") != nullptr;
  for (int i = 0; i < 4; i++) program.frontEnd.passwordAnswers.push_back(std::string(kPassword));
  program.frontEnd.replaceAnswers = {{kReplaceRename, "renamed"}, {kReplaceNo, ""}, {kReplaceYes, ""}};
  program.files.AllowChangesIn(gScratch->Destination());
}

// The start dialog's passes, before Install.
void RunStartPasses(ShellState& shell, FuzzScriptHost& host) {
  const char* script = shell.comment;
  RunScript(shell, host, script, kPassEarly);
  RunScript(shell, host, script, kPassDialog);
  RenderText(shell.settings.startText);
  RunScript(shell, host, script, kPassLicense);
  RenderText(shell.settings.licenseText);
  RunScript(shell, host, script, kPassTempFolder);
}

// The module's Install, in the destination (the current folder), and the
// Setup pass that follows a clean run.
void Install(ShellState& shell, FuzzScriptHost& host, const std::string& archive) {
  const char* script = shell.comment;
  Run& run = shell.run;
  SaveDestinationPath(shell.settings, host, gScratch->Destination().c_str());
  RunScript(shell, host, script, kPassPresetup);
  RunScript(shell, host, script, kPassDelete);
  RunExtraction(run, archive.c_str());
  RunScript(shell, host, script, kPassShortcut);
  if (run.cancelState == kRunning && run.errorCount == 0) RunScript(shell, host, script, kPassSetup);
}

// The module: its texts, its script, the start dialog's passes and, in the
// destination, Install. Each step goes on only while the run has not ended,
// as the module's steps do.
void RunModule(const std::string& archive) {
  fuzzing::FuzzRun module(kRunOutputBudget);
  Prepare(module);
  ShellState shell(module.run);
  LoadTextOverrides(shell.overrides, archive.c_str());
  ReadComment(shell, archive.c_str());
  FuzzScriptHost host(shell);
  if (!module.run.Ended()) RunStartPasses(shell, host);
  if (!module.run.Ended() && platform::SetCurrentFolder(gScratch->Destination().c_str())) {
    Install(shell, host, archive);
  }
  if (module.frontEnd.echoToStderr) {
    std::fprintf(stderr, "comment: %d bytes, script actions: %d, result %d\n", static_cast<int>(shell.commentLength),
                 host.actions, static_cast<int>(module.run.Result()));
  }
}

// vnkx -t with the password on its command line.
void TestArchive(const std::string& archive) {
  fuzzing::FuzzRun vnkx(kRunOutputBudget);
  Prepare(vnkx);
  CopyString(vnkx.run.password, kPassword, sizeof vnkx.run.password);
  ExtractionSettings settings;
  if (!settings.fileMasks.Add("*") || !settings.archiveNames.Add(archive.c_str())) return;
  settings.testOnly = true;
  Extractor extractor(vnkx.run);
  extractor.ExtractAll(settings);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  BuildDbcsTable();
  PrepareCrc32Table();
  static fuzzing::ScratchFolder scratch("whole-archive");
  gScratch = &scratch;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::vector<uint8_t>> volumes = SplitVolumes(data, size);
  for (std::vector<uint8_t>& volume : volumes) fuzzing::RepairHeaderChecks(volume, kPassword);
  const std::string archive = gScratch->WriteVolumes(volumes);
  char home[4096];
  if (!getcwd(home, sizeof home)) return 0;
  TestArchive(archive);
  RunModule(archive);
  if (chdir(home) != 0) abort();
  gScratch->CheckOutsideUnchanged();
  gScratch->EmptyDestination();
  return 0;
}
