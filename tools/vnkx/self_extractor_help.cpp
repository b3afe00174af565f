/*
 * Builds a self-extractor's own help from its contents and its script, carrying out nothing.
 * CountContents first probes with one reader to find encrypted headers, and only then walks the
 * entries with a second reader. The script comment is read only when the headers could be read. It
 * is then run through all four passes with DescriptionHost, which only records the title, the
 * destination and whether Presetup or Setup programs appear. PrintSelfExtractorHelp turns these
 * records into the usage text.
 */
#include "self_extractor_help.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "app/extraction_run.h"
#include "app/script.h"
#include "app/script_host.h"
#include "app/shell_state.h"
#include "archive/archive_reader.h"
#include "archive_checks.h"
#include "self_extractor_script.h"
#include "terminal_text.h"

namespace vnk::vnkx {

namespace {

// The script's title and destination, nothing carried out.
class DescriptionHost final : public ScriptHostWithoutWindows {
 public:
  // Each call overwrites the title, so the last SetTitle over all passes is the one shown.
  void SetTitle(const char* text) override { title = text; }
  void SetDestination(const char* folder) override { path = folder; }
  // Picks which flag to set by the pass; the command itself is ignored.
  void RunProgram(char*, bool isPresetup) override { (isPresetup ? presetup : setup) = true; }
  void DeleteMatching(const char*) override {}
  void CreateShortcutFromFields(const char* const[6]) override {}

  std::string title;
  std::string path;
  bool presetup = false;
  bool setup = false;
};

struct Contents {
  // With known false, files and bytes stay 0 and the help speaks of encrypted contents instead.
  bool known = false;  // false: the headers are encrypted
  uint64_t files = 0;
  uint64_t bytes = 0;
};

Contents CountContents(Run& run, const char* archive) {
  Contents contents;
  ArchiveReader probe(run);
  // Encrypted headers stop the count before a second reader is opened. ProbeMainBlock is given
  // false here, where CheckArchive passes true.
  if (!probe.Open(archive) || !probe.ProbeMainBlock(false) || probe.encryptedHeaders) return contents;
  ArchiveReader reader(run);
  if (!reader.OpenChecked(archive, nullptr)) return contents;
  contents.known = true;
  WalkArchive(reader, [&] {
    const FileHeader& header = reader.fileHeader;
    // Only first parts of non-folder file blocks count. A file split over three volumes counts
    // once, with the unpacked size from its first part.
    if (reader.lastBlockType == kFileBlock && !header.IsDirectory() &&
        !(header.Flags() & kFileContinuedFromPrevious)) {
      contents.files++;
      contents.bytes += header.unpackedSize64;
    }
    return true;
  });
  return contents;
}

std::string Amount(uint64_t files, uint64_t bytes) {
  char text[96];
  // Gives, for example, "1 file, 0 bytes" or "3 files, 2048 bytes".
  std::snprintf(text, sizeof text, "%" PRIu64 " %s, %" PRIu64 " bytes", files, files == 1 ? "file" : "files", bytes);
  return text;
}

}  // namespace

void PrintSelfExtractorHelp(Run& run, const char* archive, const char* program) {
  ShellState shell(run);
  const Contents contents = CountContents(run, archive);
  DescriptionHost host;
  // The script is read only when the headers are readable; otherwise no actions are described.
  if (contents.known) ReadComment(shell, archive);
  if (shell.comment) {
    for (ScriptPass pass : {kPassEarly, kPassDialog, kPassPresetup, kPassSetup}) {
      RunScript(shell, host, shell.comment, pass);
    }
  }
  std::string where = "the current folder";
  // TempMode takes precedence over the script's Path. A Path that LinuxDestination rejects leaves
  // "the current folder". For example, "~/apps" with HOME=/home/u becomes "/home/u/apps", while
  // "C:\Prog" falls back.
  if (shell.settings.tempMode) {
    where = "a new temporary folder, removed once its programs have ended";
  } else if (!host.path.empty()) {
    std::string folder;
    where = LinuxDestination(host.path.c_str(), folder) ? folder : where;
  }
  // The program name and title go out with their control characters written out.
  const std::string name = EscapedText(program);
  if (!host.title.empty()) std::printf("%s\n\n", EscapedText(host.title).c_str());
  std::printf("Usage: ./%s [OPTION]... [-- ARGS...]\n", name.c_str());
  if (contents.known) {
    std::printf("Installs %s into %s.\n", Amount(contents.files, contents.bytes).c_str(), EscapedText(where).c_str());
  } else {
    std::printf("Installs encrypted contents (a password is asked for) into %s.\n", EscapedText(where).c_str());
  }
  // With both kinds the text says "before and after that"; with only Setup, "after that".
  if (host.presetup || host.setup) {
    std::printf("Runs programs of its own %s (-l shows them).\n",
                host.presetup && host.setup ? "before and after that" : host.setup ? "after that" : "before that");
  }
  // The program name fills both %s placeholders at the end of this text.
  std::printf(
      "\n"
      "Options:\n"
      "  -o, --output=DIR   install into DIR instead (made when missing)\n"
      "  -y, --yes          replace existing files and accept the license without\n"
      "                     asking\n"
      "  -n, --no           keep existing files without asking\n"
      "  -l, --list         list the files, the destination and the programs it\n"
      "                     runs; install nothing\n"
      "  -t, --test         check that its contents are intact; install nothing\n"
      "  -q, --quiet        errors and warnings only\n"
      "  -p, --password[=PASSWORD]\n"
      "                     the password of encrypted contents (-p alone asks)\n"
      "      --no-run       only extract the files: run none of its programs\n"
      "  -h, --help         show this text; with -v, every option of vnkx\n"
      "  -V, --version      show the version\n"
      "  -- ARGS...         passed on to the programs it runs\n"
      "\n"
      "Run it as ./%s (or with its path): it is a program, not a shell script,\n"
      "so \"sh %s\" cannot run it. Exit status: 0 success, 1 warning, 2 and\n"
      "above an error; a program of its own that failed gives its exit code.\n",
      name.c_str(), name.c_str());
}

}  // namespace vnk::vnkx
