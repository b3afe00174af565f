#include "vnkx_options.h"

#include <cstring>

#include "password_input.h"
#include "support/command_words.h"
#include "support/memory.h"

namespace vnk::vnkx {

namespace {

constexpr char kPasswordPrefix[] = "--password=";

// -p PASSWORD, --password PASSWORD or --password=PASSWORD at argv[i].
bool TakePassword(int argc, char** argv, int& i, Options& options, std::string& error) {
  char* value;
  if (!std::strncmp(argv[i], kPasswordPrefix, sizeof kPasswordPrefix - 1)) {
    value = argv[i] + sizeof kPasswordPrefix - 1;
  } else if (++i < argc) {
    value = argv[i];
  } else {
    error = "-p needs a password (without -p, vnkx asks on the terminal when one is needed)";
    return false;
  }
  if (!TakePasswordArgument(value, options.password)) {
    error = "the password is longer than 127 bytes";
  } else if (!options.password[0]) {
    error = "the password is empty";
  }
  return error.empty();
}

}  // namespace

Options::~Options() { WipeMemory(password, sizeof password); }

void PrintHelp(std::FILE* out) {
  std::fputs(
      "Usage: vnkx [options] [ARCHIVE [DEST]] [-- ARGS...]\n"
      "Extracts a VNK archive or a self-extracting file (the archive inside it is\n"
      "found by its marker). Volumes of a multi-volume archive are followed by name.\n"
      "Without ARCHIVE, vnkx extracts the archive appended to itself: a copy of vnkx\n"
      "with an archive appended (vnkpack create --sfx linux ...) is a Linux\n"
      "self-extractor.\n"
      "\n"
      "Options:\n"
      "  -o DIR       extract into DIR (created when missing; default: the current\n"
      "               folder, or DEST)\n"
      "  -y           replace existing files without asking\n"
      "  -n           keep existing files without asking\n"
      "  -t           test: decode and check every entry, its streams and security\n"
      "               descriptor included, write nothing\n"
      "  -l           list the entries (name, size, packed, ratio, time, CRC, method;\n"
      "               \"acl\" and \"streams:N\" mark stored NTFS security data and\n"
      "               named streams)\n"
      "  -q           quiet: errors only\n"
      "  -p PASSWORD  the password of encrypted entries and headers (at most 127\n"
      "               bytes); --password=PASSWORD for one that starts with \"-\"\n"
      "  --no-run     extract only: carry out none of a self-extractor's script\n"
      "  -- ARGS...   a self-extractor passes ARGS on to its Setup and Presetup\n"
      "               programs\n"
      "  --help       show this text and exit\n"
      "  --version    show the version and exit\n"
      "\n"
      "On a terminal vnkx shows progress and asks before replacing a file or when a\n"
      "volume is missing, and for the password of an encrypted archive (once per\n"
      "run, without showing what is typed). Without one it asks nothing: existing\n"
      "files are kept unless -y is given, a missing volume ends the extraction,\n"
      "and encrypted entries fail (\"Wrong password\") unless -p is given.\n"
      "\n"
      "Named streams and NTFS security descriptors stored with a file are restored\n"
      "on Windows. On Linux a stream becomes the file's extended attribute\n"
      "user.NAME where the file system takes them, and security descriptors are\n"
      "skipped with one notice.\n"
      "\n"
      "A self-extractor started without ARCHIVE carries out the script in its\n"
      "archive comment: Presetup programs run and Delete masks are deleted in the\n"
      "destination before extraction, Shortcut lines become freedesktop launchers\n"
      "(desktop, applications menu, autostart), Setup programs run after a run\n"
      "without errors, and TempMode extracts into a new folder in $TMPDIR (or\n"
      "/tmp) that is removed once the Setup programs have ended. Programs run\n"
      "directly, without a shell, in the destination. A TempMode question is\n"
      "asked on a terminal and taken as yes without one. vnkx never carries out\n"
      "the script of an archive it is given by name; -l shows what the script\n"
      "does.\n"
      "\n"
      "Exit status: 0 success, 1 warning (for example nothing extracted, a\n"
      "missing volume, or a script's program that could not be started), 2 fatal\n"
      "error, 3 corrupt data (CRC), 5 write error, 6 cannot open the archive,\n"
      "8 out of memory, 9 cannot create a file, 255 cancelled.\n",
      out);
}

ParseOutcome ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  std::string positional[2];
  int positionalCount = 0;
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) return ParseOutcome::ShowHelp;
    if (!std::strcmp(arg, "--version")) return ParseOutcome::ShowVersion;
    if (!std::strcmp(arg, "-o")) {
      if (++i >= argc) {
        error = "-o needs a folder";
        return ParseOutcome::Invalid;
      }
      options.destination = argv[i];
    } else if (!std::strcmp(arg, "-y")) {
      options.replaceAll = true;
    } else if (!std::strcmp(arg, "-n")) {
      options.skipAll = true;
    } else if (!std::strcmp(arg, "-t")) {
      options.action = Action::Test;
    } else if (!std::strcmp(arg, "-l")) {
      options.action = Action::List;
    } else if (!std::strcmp(arg, "-q")) {
      options.quiet = true;
    } else if (!std::strcmp(arg, "--no-run")) {
      options.noRun = true;
    } else if (!std::strcmp(arg, "--")) {
      for (i++; i < argc; i++) {
        if (!AppendCommandWord(options.commandTail, sizeof options.commandTail, argv[i])) {
          error = "the arguments after -- are longer than 1,023 bytes";
          return ParseOutcome::Invalid;
        }
      }
    } else if (!std::strcmp(arg, "-p") || !std::strcmp(arg, "--password") ||
               !std::strncmp(arg, kPasswordPrefix, sizeof kPasswordPrefix - 1)) {
      if (!TakePassword(argc, argv, i, options, error)) return ParseOutcome::Invalid;
    } else if (arg[0] == '-' && arg[1]) {
      error = std::string("unknown option ") + arg;
      return ParseOutcome::Invalid;
    } else if (positionalCount < 2) {
      positional[positionalCount++] = arg;
    } else {
      error = std::string("unexpected argument ") + arg;
      return ParseOutcome::Invalid;
    }
  }
  if (options.replaceAll && options.skipAll) {
    error = "-y and -n exclude each other";
    return ParseOutcome::Invalid;
  }
  options.archive = positional[0];
  if (positionalCount == 2) {
    if (!options.destination.empty()) {
      error = "give the destination either with -o or as DEST, not both";
      return ParseOutcome::Invalid;
    }
    options.destination = positional[1];
  }
  return ParseOutcome::Run;
}

}  // namespace vnk::vnkx
