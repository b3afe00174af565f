// vnkpack: builds VNK archives and self-extracting files.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "create_command.h"
#include "create_options.h"
#include "support/memory.h"
#include "unused_stack.h"
#include "vnk_version.h"

namespace {

// Returned for a missing or unknown command and for create options that ParseCreateOptions
// rejects; it is the "2 error" of the usage text.
constexpr int kUsageError = 2;

void PrintUsage(std::FILE* out) {
  std::fputs(
      "Usage: vnkpack COMMAND [options] ...\n"
      "Builds VNK archives and self-extracting files.\n"
      "\n"
      "Commands:\n"
      "  create ARCHIVE PATH...   store files and folders in an archive or a\n"
      "                           self-extractor ('vnkpack create --help' for more)\n"
      "\n"
      "Options:\n"
      "  -h, --help       show this text and exit\n"
      "  -V, --version    show the version and exit\n"
      "\n"
      "Exit status: 0 success, 1 warning (an input skipped, or a name stored as\n"
      "its bytes; the archive was written), 2 error (nothing is left behind),\n"
      "8 out of memory. Ended by a signal (Ctrl+C, kill, any that can be caught;\n"
      "SIGPIPE is ignored), vnkpack removes its temporary files and ends by that\n"
      "signal.\n",
      out);
}

void PrintVersion() { std::printf("vnkpack %s\n%s\n", VNK_VERSION_TEXT, VNK_LICENCE_TEXT); }

// `words` are the command line's words after "create".
int RunCreateCommand(char** words, int count) {
  // Its copies are deleted and its destructor wipes the password, so the password lives only here
  // and is cleared when RunCreateCommand returns.
  vnk::vnkpack::CreateOptions options;
  std::string error;
  // Help and version asked for after "create" end with status 0 without packing anything.
  switch (vnk::vnkpack::ParseCreateOptions(words, count, options, error)) {
    case vnk::vnkpack::ParseOutcome::ShowHelp:
      vnk::vnkpack::PrintCreateHelp(stdout);
      return 0;
    case vnk::vnkpack::ParseOutcome::ShowVersion:
      PrintVersion();
      return 0;
    case vnk::vnkpack::ParseOutcome::Invalid:
      std::fprintf(stderr, "vnkpack create: %s\n(see 'vnkpack create --help')\n", error.c_str());
      return kUsageError;
    case vnk::vnkpack::ParseOutcome::Run:
      break;
  }
  return vnk::vnkpack::RunCreate(options);
}

int RunProgram(int argc, char** argv) {
  // With no words at all the command is empty, so it falls through to the usage on standard error
  // without the "unknown command" line, and ends with status 2.
  std::string command = argc > 1 ? argv[1] : "";
  if (command == "--help" || command == "-h") {
    PrintUsage(stdout);
    return 0;
  }
  if (command == "--version" || command == "-V") {
    PrintVersion();
    return 0;
  }
  // Here argc is at least 2, so count is never negative and words skips the program name and
  // "create".
  if (command == "create") return RunCreateCommand(argv + 2, argc - 2);
  PrintUsage(stderr);
  if (!command.empty()) std::fprintf(stderr, "vnkpack: unknown command \"%s\"\n", command.c_str());
  return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
  const int code = RunProgram(argc, argv);
  // It runs only after RunProgram has returned, so the frames that parsing and packing used, which
  // held the password, are no longer in use.
  vnk::WipeUnusedStack();
  return code;
}
