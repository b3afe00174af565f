// vnkx: extracts a VNK archive or a self-extracting file from a terminal, and
// serves as the Linux self-extractor stub when an archive is appended to it.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/sfx_settings.h"
#include "app/shell_state.h"
#include "app/temp_folder.h"
#include "archive/archive_reader.h"
#include "archive_checks.h"
#include "archive_listing.h"
#include "crypt/crc32.h"
#include "extract/extraction_driver.h"
#include "extract/file_system.h"
#include "platform/platform.h"
#include "self_extractor_help.h"
#include "self_extractor_script.h"
#include "support/error_reporter.h"
#include "support/file_access.h"
#include "support/memory.h"
#include "support/message_log.h"
#include "support/path_names.h"
#include "support/prompts.h"
#include "support/run.h"
#include "terminal_text.h"
#include "terminal_ui.h"
#include "unused_stack.h"
#include "vnk_version.h"
#include "vnkx_options.h"

namespace {

using namespace vnk;

int Code(ExitCode code) { return static_cast<int>(code); }

// The name the program was started under, for its messages and help: vnkx,
// or a self-extractor's own name.
const char* ProgramName(const char* argv0) {
  const char* slash = argv0 ? std::strrchr(argv0, '/') : nullptr;
  const char* backslash = argv0 ? std::strrchr(argv0, '\\') : nullptr;
  const char* name = slash > backslash ? slash + 1 : backslash ? backslash + 1 : argv0;
  return name && name[0] ? name : "vnkx";
}

// Without an archive argument vnkx reads what is appended to itself; only the
// main block is looked at here, so that no password is asked for yet. The
// system names the running program; where it cannot (no /proc, as in an
// empty root), the name it was started by does, when that is a path.
bool FindOwnArchive(Run& run, const char* argv0, char* archive) {
  if (!platform::GetModulePath(archive, kNameBufferSize)) {
    if (!argv0 || !std::strchr(argv0, '/')) return false;
    FileSystem::FullPath(argv0, archive);
  }
  ArchiveReader probe(run);
  return probe.Open(archive) && probe.ProbeMainBlock(false);
}

// The destination becomes the current folder, as in the Windows module, so
// that archived names land below it. False when it cannot be made or entered.
bool EnterDestination(ShellState& shell, const std::string& destination) {
  if (destination.empty()) return true;
  char folder[kNameBufferSize];
  CopyString(folder, destination.c_str(), sizeof folder);
  if (MakeAndEnterDestination(shell, folder)) return true;
  const std::string reason = [] {
    char text[256];
    platform::DescribeError(platform::LastErrorValue(), text, sizeof text);
    return std::string(text);
  }();
  PrintWarning(std::string("cannot make or enter the destination folder ") + folder + ": " + reason);
  return false;
}

// An installer says where its files go before anything is written there.
void ShowDestination() {
  char folder[kNameBufferSize];
  if (!platform::GetCurrentFolder(folder, sizeof folder)) return;
  std::printf("Extracting into %s\n", EscapedText(folder).c_str());
  std::fflush(stdout);
}

// MEMBER and MASK words, with "/" as well as "\" between folders. False
// when the memory for them is not there.
bool AddMasks(const std::vector<std::string>& words, NameList& masks) {
  for (const std::string& word : words) {
    char mask[kNameBufferSize];
    CopyString(mask, word.c_str(), sizeof mask);
    SlashesToBackslashes(mask);
    if (!masks.Add(mask)) return false;
  }
  return true;
}

// Before anything is made: an encrypted entry that is to be read needs a
// password, asked for now on a terminal. 0, or the exit code.
int ObtainDataPassword(Run& run, const char* archive, ExtractionSettings& settings) {
  if (run.password[0] || !vnkx::SelectsEncryptedEntry(run, archive, settings)) return 0;
  if (!platform::InputIsTerminal()) {
    PrintWarning(std::string(archive) + " holds encrypted entries: a password is needed: give -pPASSWORD or "
                 "--password=PASSWORD");
    return Code(ExitCode::Fatal);
  }
  return AskPassword(run, archive) ? 0 : Code(ExitCode::Cancelled);
}

// What the run leaves to be said once it is over.
void ReportAfterRun(Run& run, const vnkx::Options& options, ExtractionSettings& settings,
                    const Extractor& extractor) {
  if (run.cancelState != kRunning) {
    PrintWarning("cancelled");
    return;
  }
  gProgressLine.SetLabel(options.action == vnkx::Action::Test ? "tested" : "done");
  gProgressLine.Finish();
  for (size_t i = 0; i < options.members.size() && i < settings.maskMatches.Size(); i++) {
    if (settings.maskMatches[i] == 0) {
      PrintWarning(options.members[i] + ": not found in the archive");
      run.SetExitCode(ExitCode::Warning);
    }
  }
  if (const unsigned kept = KeptExistingFiles()) {
    PrintWarning(std::to_string(kept) + (kept == 1 ? " existing file was" : " existing files were") +
                 " kept (use -y to replace, -n to keep without a word)");
  }
  if (options.action == vnkx::Action::Test && !options.quiet && run.ExitCodeSoFar() == ExitCode::Ok) {
    std::printf("%d %s tested: no errors\n", extractor.fileCount, extractor.fileCount == 1 ? "entry" : "entries");
  }
}

// One vnkx run, from the archive's checks to what is said after it.
// `ownArchive` is the running program's path when an archive is appended
// to it (a self-extractor), else empty. Returns the exit code; a
// terminating error has ended `run` by then.
int RunVnkx(Run& run, vnkx::Options& options, const char* programName, const char* ownArchive) {
  run.explainFailures = true;
  run.overwriteAll = options.replaceAll;
  run.skipAll = options.skipAll;
  PrepareCrc32Table();

  // The command line's password moves into the run's one buffer.
  CopySecret(run.password, options.password, sizeof run.password);
  WipeMemory(options.password, sizeof options.password);
  if (options.askPassword) {
    if (!platform::InputIsTerminal()) {
      PrintWarning("-p alone asks for the password on a terminal, and there is none: give -pPASSWORD or "
                   "--password=PASSWORD");
      return Code(ExitCode::Fatal);
    }
    if (!AskPassword(run, "the archive")) return Code(ExitCode::Cancelled);
  }
  ExtractionSettings settings;

  // Only a self-extractor that starts itself carries out its script.
  const bool selfExtracting = options.archive.empty();
  char archive[kNameBufferSize];
  if (selfExtracting && !ownArchive[0]) {
    PrintWarning(std::string("no archive given, and none is appended to ") + programName + " (see " + programName +
                 " --help)");
    return Code(ExitCode::Fatal);
  }
  if (selfExtracting) CopyString(archive, ownArchive, sizeof archive);
  // The archive's name is taken before the destination becomes the current folder.
  if (options.archive == "-") {
    PrintWarning("an archive is read more than once, so it cannot come from standard input (save it to a file "
                 "first)");
    return Code(ExitCode::Fatal);
  }
  if (!selfExtracting) FileSystem::FullPath(options.archive.c_str(), archive);
  if (const int failed = vnkx::CheckArchiveFile(run, archive)) return failed;
  if (!selfExtracting) vnkx::StartAtFirstVolume(run, archive);
  if (const int failed = vnkx::CheckArchive(run, archive)) return failed;

  if (!AddMasks(options.members, settings.fileMasks) || (options.members.empty() && !settings.fileMasks.Add("*")) ||
      !AddMasks(options.excludes, settings.excludeMasks)) {
    ReportMemoryError(run);
    return Code(run.Result());
  }
  if (options.action == vnkx::Action::Comment) return vnkx::PrintComment(run, archive);
  if (options.action == vnkx::Action::List) {
    if (!vnkx::ListArchive(run, archive, settings, options.verbose)) return Code(ExitCode::Fatal);
    const int code = Code(run.Result());
    if (options.members.empty() && options.excludes.empty() && !run.Ended()) vnkx::ListScriptActions(run, archive);
    return code;
  }
  if (options.listFirst && !vnkx::ListArchive(run, archive, settings, options.verbose)) return Code(ExitCode::Fatal);
  if (const int failed = ObtainDataPassword(run, archive, settings)) return failed;

  const bool runsScript =
      options.action == vnkx::Action::Extract && selfExtracting && !options.noRun && !options.toStandardOutput;
  ShellState shell(run);
  CopyString(shell.commandTail, options.commandTail, sizeof shell.commandTail);
  vnkx::SelfExtractorScript script(shell, runsScript ? archive : nullptr, options);
  std::string destination = options.destination;
  if (!script.ChooseDestination(destination)) return Code(ExitCode::Cancelled);
  const bool writesFiles = options.action == vnkx::Action::Extract && !options.toStandardOutput;
  if (writesFiles && !EnterDestination(shell, destination)) return Code(ExitCode::CreateFailed);
  if (writesFiles && selfExtracting && !options.quiet) ShowDestination();
  // From here on Ctrl+C cancels, and what was started is cleaned up.
  platform::CatchInterrupts();
  if (!script.BeforeExtraction()) return script.FailedProgramCode();
  if (run.Ended()) return Code(run.Result());
  settings.testOnly = options.action == vnkx::Action::Test;
  settings.toStandardOutput = options.toStandardOutput;
  settings.linksStayInside = options.secureLinks;
  if (!settings.archiveNames.Add(archive) || !settings.maskMatches.SetSize(options.members.size())) {
    ReportMemoryError(run);
    return Code(run.Result());
  }
  for (size_t i = 0; i < options.members.size(); i++) settings.maskMatches[i] = 0;
  run.ResetExitCode();
  Extractor extractor(run);
  extractor.ExtractAll(settings);
  if (run.Ended()) return Code(run.Result());
  // Entries that were never reached are an error for a script to see, not a
  // warning like a kept file.
  if (extractor.walkEndedEarly) {
    PrintWarning(std::string("not every entry was ") + (settings.testOnly ? "tested" : "extracted") +
                 ": the archive ends early or a volume is missing");
    run.SetExitCode(ExitCode::Fatal);
  }
  ReportAfterRun(run, options, settings, extractor);
  script.AfterExtraction();
  if (const int failed = script.FailedProgramCode()) return failed;
  if (run.ExitCodeSoFar() == ExitCode::Ok && run.cancelState != kRunning) run.SetExitCode(ExitCode::Cancelled);
  // An error line that stored no code of its own (no password for an
  // encrypted entry, a damaged part of a split entry) still fails a script.
  if (run.ExitCodeSoFar() == ExitCode::Ok && run.errorCount > 0) run.SetExitCode(ExitCode::Warning);
  return Code(run.Result());
}

int RunProgram(int argc, char** argv) {
  const char* programName = ProgramName(argc > 0 ? argv[0] : nullptr);
  vnkx::Options options;
  std::string error;
  const vnkx::ParseOutcome outcome = vnkx::ParseOptions(argc, argv, options, error);
  switch (outcome) {
    case vnkx::ParseOutcome::ShowHelp:  // once it is known whether an archive is appended
      break;
    case vnkx::ParseOutcome::ShowVersion:
      if (std::strcmp(programName, "vnkx") == 0) {
        std::printf("vnkx %s\n%s\n", VNK_VERSION_TEXT, VNK_LICENCE_TEXT);
      } else {
        std::printf("%s (a self-extractor made with vnkx %s)\n%s\n", programName, VNK_VERSION_TEXT, VNK_LICENCE_TEXT);
      }
      return 0;
    case vnkx::ParseOutcome::Invalid:
      std::fprintf(stderr, "%s: %s (see %s --help)\n", programName, error.c_str(), programName);
      return Code(ExitCode::Fatal);
    case vnkx::ParseOutcome::Run:
      break;
  }
  StartTerminal(programName, options.quiet, options.verbose);
  // With the files' data on standard output, what vnkx says goes to
  // standard error.
  gTerminalOptions.informationOnErrorOutput = options.toStandardOutput;
  TerminalFrontEnd frontEnd;
  FileAccess files;
  Run run(frontEnd, files);
  frontEnd.Attach(run);
  char ownArchive[kNameBufferSize] = {};
  if (!FindOwnArchive(run, argc > 0 ? argv[0] : nullptr, ownArchive)) ownArchive[0] = 0;
  if (outcome == vnkx::ParseOutcome::ShowHelp) {
    if (ownArchive[0] && !options.verbose) {
      vnkx::PrintSelfExtractorHelp(run, ownArchive, programName);
    } else {
      vnkx::PrintHelp(stdout, programName);
    }
    return 0;
  }
  // "--" ends vnkx's options; a self-extractor passes the words after it on
  // to its programs.
  if (!ownArchive[0]) {
    vnkx::TakeWordsAfterDashesAsOperands(options);
  } else if (!vnkx::JoinCommandTail(options, error)) {
    std::fprintf(stderr, "%s: %s (see %s --help)\n", programName, error.c_str(), programName);
    return Code(ExitCode::Fatal);
  }
  const int code = RunVnkx(run, options, programName, ownArchive);
  // A terminating error ended the run wherever it happened; what it left
  // half-done is gone by now, and it is said once.
  if (!run.Ended()) return code;
  run.CloseAllFiles();
  frontEnd.FinalWait();
  return Code(run.Result());
}

}  // namespace

int main(int argc, char** argv) {
  const int code = RunProgram(argc, argv);
  WipeUnusedStack();
  return code;
}
