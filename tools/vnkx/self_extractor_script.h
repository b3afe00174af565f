// The installer script of a Linux self-extractor: vnkx with an archive
// appended, started without an ARCHIVE argument. Its comment's commands act
// as they do in the Windows module where that makes sense on a terminal:
// Title and Text are shown once, a License is shown and must be accepted,
// Path proposes the destination (a relative or ~ path; -o wins), Silent asks
// nothing, TempMode extracts into a new temporary folder that is removed at
// the end, Presetup programs run (and are waited for) and Delete masks are
// deleted in the destination before extraction, Shortcut lines become
// freedesktop launchers after it, and Setup programs run after a clean run.
// Programs run directly, without a shell, with the destination as their
// current folder, in the foreground: each is waited for, and the first one
// that fails ends the run with its exit code (a failed Presetup program
// before anything is extracted).
//
// Nothing of a script ever runs for an archive that vnkx was given by name,
// nor with --no-run: only a self-extractor starting itself does what its
// maker wrote.
#pragma once
#include <string>

#include "app/script.h"
#include "vnkx_options.h"

namespace vnk {
class Run;
struct ShellState;
}

namespace vnk::vnkx {

class SelfExtractorScript {
 public:
  // Reads the script of `archive` into `shell`; with a null archive, or one
  // without a comment, every step does nothing.
  SelfExtractorScript(ShellState& shell, const char* archive, const Options& options);
  // A temporary folder made for the run goes, however the run ended.
  ~SelfExtractorScript();
  SelfExtractorScript(const SelfExtractorScript&) = delete;
  SelfExtractorScript& operator=(const SelfExtractorScript&) = delete;

  // Before the destination is entered: the title and text are shown, Path
  // proposes `destination` (unless -o gave one), the license is asked for,
  // and TempMode makes `destination` a new temporary folder, after its
  // question when there is one (unless -o gave one: then that folder is the
  // destination and stays). False when the user declined.
  bool ChooseDestination(std::string& destination);
  // In the destination, before extraction: the Presetup and Delete commands.
  // False when a Presetup program failed: nothing is to be extracted then
  // (the temporary folder is already removed).
  bool BeforeExtraction();
  // After extraction: the shortcuts; after a run without errors or a cancel
  // the Setup programs (otherwise a line says why they do not run); then
  // the temporary folder is removed.
  void AfterExtraction();
  // The exit code of the program that failed, 0 when none did: the run
  // ends with it.
  int FailedProgramCode() const { return failedCode_; }

 private:
  void RunPass(ScriptPass pass, std::string* destination = nullptr);
  void ShowStart();
  bool AcceptLicense();

  bool ScriptIsSilent() const;

  ShellState& shell_;
  std::string title_;
  std::string licenseTitle_;
  int failedCode_ = 0;

  const Options& options_;
};

// vnkx -l: what the archive's script would do, in the order it would do it;
// nothing without a script.
void ListScriptActions(Run& run, const char* archive);

}  // namespace vnk::vnkx
