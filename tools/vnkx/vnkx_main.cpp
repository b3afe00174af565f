// vnkx: extracts a VNK archive or a self-extracting file from a terminal, and
// serves as the Linux self-extractor stub when an archive is appended to it.
#include <cstdio>
#include <string>

#include "app/message_log.h"
#include "app/message_text.h"
#include "app/sfx_settings.h"
#include "app/shell_state.h"
#include "app/temp_folder.h"
#include "archive/archive_reader.h"
#include "archive_listing.h"
#include "extract/extraction_driver.h"
#include "extract/file_system.h"
#include "self_extractor_script.h"
#include "extract/text_encoding.h"
#include "platform/platform.h"
#include "crypt/crc32.h"
#include "crypt/key_cache.h"
#include "support/error_reporter.h"
#include "support/memory.h"
#include "terminal_ui.h"
#include "vnkx_options.h"
#include "vnk_version.h"

namespace {

using namespace vnk;


// Without an archive argument vnkx extracts what is appended to itself.
bool FindArchive(vnkx::Options& options) {
  if (!options.archive.empty()) return true;
  char self[kNameBufferSize];
  if (!platform::GetModulePath(self, sizeof self)) return false;
  ArchiveReader probe;
  if (!probe.Open(self) || !probe.ProbeArchive(false)) return false;
  options.archive = self;
  return true;
}

// An archive that cannot be opened or is none ends vnkx with a message before
// anything else happens (the extraction itself would only count nothing
// extracted). Returns 0, or the exit code.
int CheckArchive(const char* archive, char* password) {
  ArchiveReader probe(password);
  if (!probe.OpenReporting(archive)) return static_cast<int>(ExitCode::OpenFailed);
  if (probe.ProbeArchive(true)) return 0;
  LogError(LoadMessageText(kTextUnknownFormat));
  return static_cast<int>(ExitCode::Fatal);
}

// The destination becomes the current folder, as in the Windows module, so
// that archived names land below it. False when it cannot be made or entered.
bool EnterDestination(const std::string& destination) {
  if (destination.empty()) return true;
  char folder[kNameBufferSize];
  CopyString(folder, destination.c_str(), sizeof folder);
  if (MakeAndEnterDestination(folder)) return true;
  std::fprintf(stderr, "vnkx: cannot enter the destination folder %s\n", folder);
  return false;
}

int Run(vnkx::Options& options) {
  gTerminalOptions.quiet = options.quiet;
  gTerminalOptions.progress = platform::ErrorOutputIsTerminal();
  gSfxSettings.overwriteAll = options.replaceAll;
  gSfxSettings.skipAll = options.skipAll;
  PrepareCrc32Table();
  // Only a self-extractor that starts itself carries out its script.
  const bool selfExtracting = options.archive.empty();
  if (!FindArchive(options)) {
    std::fputs("vnkx: no archive given, and none is appended to vnkx itself (see vnkx --help)\n", stderr);
    return 2;
  }
  // The archive's name is taken before the destination becomes the current folder.
  char archive[kNameBufferSize];
  FileSystem::FullPath(options.archive.c_str(), archive);

  ExtractionSettings settings;
  CopyString(settings.password, options.password, sizeof settings.password);
  WipeMemory(options.password, sizeof options.password);
  if (const int failed = CheckArchive(archive, settings.password)) return failed;
  if (options.action == vnkx::Action::List) {
    if (!vnkx::ListArchive(archive, settings.password)) return 2;
    const int code = static_cast<int>(CurrentExitCode());
    vnkx::ListScriptActions(archive, settings.password);
    return code;
  }
  const bool runsScript = options.action == vnkx::Action::Extract && selfExtracting && !options.noRun;
  CopyString(gShellState.commandTail, options.commandTail, sizeof gShellState.commandTail);
  vnkx::SelfExtractorScript script(runsScript ? archive : nullptr, settings.password, options);
  std::string destination = options.destination;
  if (!script.ChooseDestination(destination)) return static_cast<int>(ExitCode::Cancelled);
  if (options.action == vnkx::Action::Extract && !EnterDestination(destination)) return 9;
  // From here on Ctrl+C cancels, and what was started is cleaned up.
  platform::CatchInterrupts();
  script.BeforeExtraction();
  settings.fileMasks.Add("*");
  settings.archiveNames.Add(archive);
  settings.testOnly = options.action == vnkx::Action::Test;
  ResetExitCode();
  Extractor extractor;
  extractor.ExtractAll(settings);
  EndProgressLine();
  script.AfterExtraction();
  if (CurrentExitCode() == ExitCode::Ok && gShellState.cancelState != kRunning) SetExitCode(ExitCode::Cancelled);
  // An error line that stored no code of its own (no password for an
  // encrypted entry, a damaged part of a split entry) still fails a script.
  if (CurrentExitCode() == ExitCode::Ok && gShellState.errorCount > 0) SetExitCode(ExitCode::Warning);
  return static_cast<int>(CurrentExitCode());
}

}  // namespace

int main(int argc, char** argv) {
  vnkx::Options options;
  std::string error;
  switch (vnkx::ParseOptions(argc, argv, options, error)) {
    case vnkx::ParseOutcome::ShowHelp:
      vnkx::PrintHelp(stdout);
      return 0;
    case vnkx::ParseOutcome::ShowVersion:
      std::printf("vnkx %s\n%s\n", VNK_VERSION_TEXT, VNK_LICENCE_TEXT);
      return 0;
    case vnkx::ParseOutcome::Invalid:
      std::fprintf(stderr, "vnkx: %s (see vnkx --help)\n", error.c_str());
      return 2;
    case vnkx::ParseOutcome::Run:
      break;
  }
  const int code = Run(options);
  WipeMemory(gShellState.password, sizeof gShellState.password);
  WipeKeyCache();
  return code;
}
