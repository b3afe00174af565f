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
// host carries out what stays inside the destination (FuzzScriptHost).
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
#include <functional>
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
#include "app/sfx_settings.h"
#include "app/shell_state.h"
#include "app/shortcuts.h"
#include "app/text_overrides.h"
#include "base/strings.h"
#include "contained_run.h"
#include "crypt/crc32.h"
#include "extract/extraction_driver.h"
#include "header_repair.h"
#include "platform/platform.h"
#include "scratch_folder.h"
#include "support/fake_ui.h"
#include "support/grow_buffer.h"
#include "support/memory.h"
#include "support/run_state.h"
#include "support/text_encoding.h"
#include "support/user_interface.h"
#include "write_trap.h"

namespace {

using namespace vnk;

constexpr char kPassword[] = "fuzz";
constexpr char kVolumeSeparator[] = "=vnk-next-volume=";
constexpr size_t kMaxVolumes = 8;
// Past the 4 MiB window, so that window wraps are reached, and small enough
// that the slowest decoder (PPM under the sanitizers) ends within seconds.
constexpr uint64_t kStageOutputBudget = 8u << 20;

fuzzing::ScratchFolder* gScratch = nullptr;

// The script's host: the Linux self-extractor's, less what reaches beyond
// the destination. The dialog takes every value and says Yes; there are no
// saved paths. Delete deletes in the destination, as it does there. A
// program is prepared as for a start (its command split, its file found and
// made runnable) and not started; a shortcut's path and launcher text are
// made for both kinds of shortcut and not written (the script may put
// shortcuts anywhere, which is no fault).
class FuzzScriptHost final : public ScriptHostWithoutWindows {
 public:
  bool ReadProgramFilesFolder(char* folder, size_t size) override {
    CopyString(folder, "C:\\Program Files", size);
    return true;
  }
  void RunProgram(char* command, bool isPresetup) override {
    ProgramCommand prepared;
    if (!PrepareProgramCommand(command, kScriptLineSize, gShellState.commandTail, isPresetup, false, &prepared)) return;
    MakeRunnable(prepared.program);
    actions++;
  }
  void DeleteMatching(const char* mask) override {
    vnk::DeleteMatching(mask);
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
    BuildDesktopEntry(launcher, text);
    actions++;
  }

  int actions = 0;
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
    HtmlToRichText(text, &rich);
  }
  if (char* buffer = static_cast<char*>(platform::HeapAllocate(HtmlBufferSize(length)))) {
    std::memcpy(buffer, text, length + 1);
    if (IsHtmlText(buffer) || PlainToHtml(buffer)) FreeMemory(HtmlToPlain(buffer));
    FreeMemory(buffer);
  }
  FreeMemory(text);
  text = nullptr;
}

// One stage of a run, contained (contained_run.h). The front end answers
// the password whenever asked, the replace question a few times, and Cancel
// to the rest. With VNK_FUZZ_LOG set in the environment the engine's log
// lines go to stderr, to see what an input does.
void RunStage(const std::function<void()>& stage) {
  testing::gFakeUi.Reset();
  testing::gFakeUi.echoToStderr = std::getenv("VNK_FUZZ_LOG") != nullptr;
  for (int i = 0; i < 4; i++) testing::gFakeUi.passwordAnswers.push_back(std::string(kPassword));
  testing::gFakeUi.replaceAnswers = {{kReplaceRename, "renamed"}, {kReplaceNo, ""}, {kReplaceYes, ""}};
  fuzzing::RunContained(kStageOutputBudget, stage);
}

// The start dialog's passes, before Install.
void RunStartPasses(FuzzScriptHost& host) {
  const char* script = gShellState.comment;
  RunScript(host, script, kPassEarly);
  RunScript(host, script, kPassDialog);
  RenderText(gSfxSettings.startText);
  RunScript(host, script, kPassLicense);
  RenderText(gSfxSettings.licenseText);
  RunScript(host, script, kPassTempFolder);
}

// vnkx -t with the password on its command line.
void TestArchive(const std::string& archive) {
  ExtractionSettings settings;
  CopyString(gRunState.password, kPassword, sizeof gRunState.password);
  settings.fileMasks.Add("*");
  settings.archiveNames.Add(archive.c_str());
  settings.testOnly = true;
  Extractor extractor;
  extractor.ExtractAll(settings);
}

// The module's Install, in the destination (the current folder), and the
// Setup pass that follows a clean run.
void Install(FuzzScriptHost& host, const std::string& archive) {
  const char* script = gShellState.comment;
  SaveDestinationPath(host, gScratch->Destination().c_str());
  RunScript(host, script, kPassPresetup);
  RunScript(host, script, kPassDelete);
  RunExtraction(archive.c_str());
  RunScript(host, script, kPassShortcut);
  if (gRunState.cancelState == kRunning && gRunState.errorCount == 0) RunScript(host, script, kPassSetup);
}

// The process-wide records back to their first state, their blocks freed.
void ResetShell() {
  FreeMemory(gShellState.comment);
  FreeMemory(gSfxSettings.startText);
  FreeMemory(gSfxSettings.licenseText);
  FreeMemory(gTextOverrides.text);
  gShellState = ShellState();
  gRunState = RunState();
  gSfxSettings = SfxSettings();
  gTextOverrides = TextOverrides();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  BuildDbcsTable();
  PrepareCrc32Table();
  fuzzing::PrepareContainedRuns();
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
  fuzzing::TrapChangesOutside(gScratch->Destination());

  FuzzScriptHost host;
  RunStage([&] { LoadTextOverrides(archive.c_str()); });
  RunStage([&] { ReadComment(archive.c_str()); });
  RunStage([&] { RunStartPasses(host); });
  RunStage([&] { TestArchive(archive); });
  if (platform::SetCurrentFolder(gScratch->Destination().c_str())) RunStage([&] { Install(host, archive); });

  if (testing::gFakeUi.echoToStderr) {
    std::fprintf(stderr, "comment: %d bytes, script actions: %d\n", static_cast<int>(gShellState.commentLength),
                 host.actions);
  }
  if (chdir(home) != 0) abort();
  fuzzing::TrapChangesOutside("");
  // A terminating error leaves the engine's confinement in place.
  platform::SetWriteConfinement(nullptr, nullptr);
  gScratch->CheckOutsideUnchanged();
  gScratch->EmptyDestination();
  ResetShell();
  testing::gFakeUi.Reset();
  return 0;
}
