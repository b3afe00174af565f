/*
 * Turns vnkx's command line into an Options value and prints the help text. ParseOptions hands the
 * words after the program name to the shared cli parser with the kOptions table, then maps each
 * recognised option onto Options through TakeOption, which sends -t, -l and --comment through
 * SetAction and -p through TakePassword. The checks that span several options (-y with -n, -p with
 * -pPASSWORD) run only after every option has been taken, so they hold whatever order the options
 * were given in. Operands are split last: the first is ARCHIVE and the rest are MEMBERs.
 */
#include "vnkx_options.h"

#include <cstring>
#include <string>

#include "base/command_words.h"
#include "command_options.h"
#include "password_input.h"
#include "support/memory.h"

namespace vnk::vnkx {

namespace {

// Ids that tie each kOptions row to its case in TakeOption; a new option needs both a row and a
// case.
enum OptionId {
  kOutput, kYes, kNo, kTest, kList, kVerbose, kComment, kExclude, kQuiet, kPassword, kNoRun, kSecureLinks, kHelp,
  kVersion
};

// Each row gives the id, the short letter (0 for a long-only option), the long name and whether a
// value is taken. -p's value is Optional, so, as the help text says, it is only taken when joined
// (-pPASSWORD, --password=PASSWORD).
const std::vector<cli::OptionDefinition> kOptions = {
    {kOutput, 'o', "output", cli::OptionValue::Required},
    {kYes, 'y', "yes", cli::OptionValue::None},
    {kNo, 'n', "no", cli::OptionValue::None},
    {kTest, 't', "test", cli::OptionValue::None},
    {kList, 'l', "list", cli::OptionValue::None},
    {kVerbose, 'v', "verbose", cli::OptionValue::None},
    {kComment, 0, "comment", cli::OptionValue::None},
    {kExclude, 0, "exclude", cli::OptionValue::Required},
    {kQuiet, 'q', "quiet", cli::OptionValue::None},
    {kPassword, 'p', "password", cli::OptionValue::Optional},
    {kNoRun, 0, "no-run", cli::OptionValue::None},
    {kSecureLinks, 0, "secure-links", cli::OptionValue::None},
    {kHelp, 'h', "help", cli::OptionValue::None},
    {kVersion, 'V', "version", cli::OptionValue::None},
};

// -p alone asks; -pPASSWORD and --password=PASSWORD give it, and its word is
// wiped where it stood.
bool TakePassword(char* value, Options& options, std::string& error) {
  // A null value means -p or --password came without one: the password is asked for later, on a
  // terminal, by RunVnkx.
  if (!value) {
    options.askPassword = true;
    return true;
  }
  // A false result from TakePasswordArgument is reported as too long; an accepted but empty value
  // is refused separately, since an empty password would be indistinguishable from none given.
  if (!TakePasswordArgument(value, options.password)) {
    error = "the password is longer than 127 bytes";
  } else if (!options.password[0]) {
    error = "the password is empty (-p alone asks for it on the terminal)";
  }
  return error.empty();
}

// -l and -t together (-lt) list the entries, then test them.
bool SetAction(Options& options, Action action, std::string& error) {
  // The action starts as Extract. -l then -t, or -t then -l, both end as Test with listFirst set,
  // so -lt and -tl mean the same.
  const bool listAndTest = (options.action == Action::List && action == Action::Test) ||
                           (options.action == Action::Test && action == Action::List);
  if (listAndTest) {
    options.action = Action::Test;
    options.listFirst = true;
    return true;
  }
  // A second, different action is an error unless -lt already set listFirst. Repeating one (-l -l)
  // is accepted, since the action equals the one asked for. Example: -t --comment finds Test,
  // which is neither Extract nor Comment, so the line is Invalid.
  if (options.action != Action::Extract && options.action != action && !options.listFirst) {
    error = "give one of -t, -l (or both) and --comment";
    return false;
  }
  options.action = action;
  return true;
}

// False only when SetAction or TakePassword refuses the option; `error` then says why.
bool TakeOption(const cli::GivenOption& given, Options& options, std::string& error) {
  switch (given.id) {
    // A repeated -o replaces the earlier destination: the last one given is used.
    case kOutput: options.destination = given.value; return true;
    case kYes: options.replaceAll = true; return true;
    case kNo: options.skipAll = true; return true;
    case kTest: return SetAction(options, Action::Test, error);
    case kList: return SetAction(options, Action::List, error);
    case kComment: return SetAction(options, Action::Comment, error);
    case kVerbose: options.verbose = true; return true;
    // --exclude may be repeated; every mask is kept, in order.
    case kExclude: options.excludes.push_back(given.value); return true;
    case kQuiet: options.quiet = true; return true;
    case kPassword: return TakePassword(given.value, options, error);
    case kNoRun: options.noRun = true; return true;
    case kSecureLinks: options.secureLinks = true; return true;
  }
  // kHelp and kVersion have no case: ParseOptions returns before any option is taken when either
  // is present.
  return true;
}

}  // namespace

// The password buffer is wiped whenever an Options goes away, including after an Invalid outcome.
Options::~Options() { WipeMemory(password, sizeof password); }

// `program` fills only the usage line's %s; the rest of the text passes through printf's format,
// so a literal percent sign added to it must be written %%.
void PrintHelp(std::FILE* out, const char* program) {
  std::fprintf(out,
      "Usage: %s [OPTION]... ARCHIVE [MEMBER|MASK]... [-- ARGS...]\n"
      "  or:  SELF-EXTRACTOR [OPTION]... [-- ARGS...]\n"
      "Extracts, tests or lists a VNK archive or a self-extracting file (the archive\n"
      "inside it is found by its marker). A multi-volume archive is read from its\n"
      "first volume on, whichever of its volumes is named; the others are found by\n"
      "their names. MEMBER selects an entry (a folder with everything in it), MASK\n"
      "the entries whose names match it (* and ?, quoted for the shell); \"/\" and\n"
      "\"\\\" both separate folders. Without any, every entry is taken. ARCHIVE must\n"
      "be a file: it is read more than once, so not a pipe or standard input.\n"
      "\n"
      "Without ARCHIVE, the archive appended to the program itself is read: a copy\n"
      "of vnkx with an archive appended (vnkpack create --sfx linux ...) is a Linux\n"
      "self-extractor, and takes the options below.\n"
      "\n"
      "Options:\n"
      "  -o, --output=DIR      extract into DIR (made when missing; default: the\n"
      "                        current folder); a self-extractor's DIR wins over\n"
      "                        its script's Path and TempMode (DIR then stays)\n"
      "  -y, --yes             replace existing files without asking\n"
      "  -n, --no              keep existing files without asking\n"
      "  -t, --test            test: decode and check every entry, its streams and\n"
      "                        security descriptor included; write nothing\n"
      "  -l, --list            list the entries (size, packed size, ratio, time, CRC,\n"
      "                        method; \"link\" marks a symbolic link, whose name is\n"
      "                        followed by \"-> TARGET\" as in ls -l; \"acl\" and\n"
      "                        \"streams:N\" mark stored NTFS security data and named\n"
      "                        streams) and their totals; with -t (-lt) the list\n"
      "                        comes first, then the test\n"
      "      --comment         show the archive comment\n"
      "  -v, --verbose         a line for every entry even on a terminal; with -l,\n"
      "                        the archive comment too\n"
      "      --exclude=MASK    leave out the entries MASK selects (may be repeated)\n"
      "  -q, --quiet           errors and warnings only\n"
      "  -p, --password[=PASSWORD]\n"
      "                        the password of encrypted entries and headers (at\n"
      "                        most 127 bytes), given as -pPASSWORD or\n"
      "                        --password=PASSWORD; -p alone asks for it on the\n"
      "                        terminal without showing what is typed\n"
      "      --no-run          extract only: carry out none of a self-extractor's\n"
      "                        script\n"
      "      --secure-links    make a symbolic link only when what it points to\n"
      "                        stays inside the destination; others are refused\n"
      "                        with a warning (exit status 1)\n"
      "  -h, --help            show this text and exit\n"
      "  -V, --version         show the version and exit\n"
      "  -- ARGS...            a self-extractor passes ARGS on to its Setup and\n"
      "                        Presetup programs\n"
      "Short options combine (-ty, -lv); a value may follow its option as the next\n"
      "word (-o DIR) or joined (-oDIR, --output=DIR), except -p's.\n"
      "\n"
      "On a terminal progress is shown on one line, and questions are asked before\n"
      "a file is replaced, when a volume is missing and for the password of an\n"
      "encrypted archive (once per run, hidden). Without one nothing is asked:\n"
      "existing files are kept (each one said, and counted at the end) unless -y\n"
      "is given, a missing volume ends the run, and an encrypted archive needs -p.\n"
      "Once extraction has begun, Ctrl+C and every other signal that would end\n"
      "vnkx and can be caught (kill, a closed terminal, SIGQUIT, SIGUSR1, ...)\n"
      "cancel it: the file being written is removed (exit status 255). SIGPIPE is\n"
      "ignored: lines that cannot be written to a closed pipe are lost, and the\n"
      "extraction goes on.\n"
      "\n"
      "On Linux and other POSIX systems the Unix metadata that vnkpack stores comes\n"
      "back: permission bits (less the umask), folder times, and symbolic links,\n"
      "which are made as stored, wherever they point (as tar makes them; see\n"
      "--secure-links), after all files: nothing is extracted through a link, and\n"
      "a later entry of a link's name takes its place. Runs of zero bytes are left\n"
      "as holes where the file system keeps sparse files. Names are used as\n"
      "stored, except where they would leave the destination; a name the system\n"
      "refuses is changed and the change said once.\n"
      "\n"
      "Named streams and NTFS security descriptors stored with a file are restored\n"
      "on Windows. On Linux a stream becomes the file's extended attribute\n"
      "user.NAME where the file system takes them, and security descriptors are\n"
      "skipped with one notice.\n"
      "\n"
      "A self-extractor started without ARCHIVE carries out the script in its\n"
      "archive comment: Title and Text are shown, a License is shown and must be\n"
      "accepted, Path proposes the destination (a relative or ~ path; -o wins),\n"
      "Silent asks nothing, Presetup programs run and Delete masks are deleted in\n"
      "the destination before extraction, Shortcut lines become freedesktop\n"
      "launchers (desktop, applications menu, autostart), Setup programs run after\n"
      "a run without errors (a line says why when they do not), and TempMode\n"
      "extracts into a new folder in $TMPDIR (or /tmp) that is removed once the\n"
      "Setup programs have ended. Programs run directly, without a shell, in the\n"
      "destination, in the foreground with the terminal, and are waited for: the\n"
      "first that fails ends the run with its exit code (a Presetup program before\n"
      "anything is extracted). Questions are asked on a terminal and taken as yes\n"
      "without one (a License as no). The script of an archive given by name is\n"
      "never carried out; -l shows what it does.\n"
      "\n"
      "Exit status: 0 success, 1 warning (for example an existing file kept,\n"
      "nothing extracted, a missing volume or member, a renamed file, or a script's\n"
      "program that could not be started), 2 fatal error, 3 corrupt data (CRC) or\n"
      "a wrong password, 5 write error, 6 cannot open the archive, 8 out of memory,\n"
      "9 cannot create a file, 255 cancelled; a self-extractor whose Setup or\n"
      "Presetup program failed ends with that program's exit code.\n",
      program);
}

ParseOutcome ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  cli::ParsedCommandLine parsed;
  // argv[0] is skipped: the parser sees only the words after the program name. A parser failure is
  // Invalid with its own `error`.
  if (!cli::ParseCommandLine(argv + 1, argc - 1, kOptions, parsed, error)) return ParseOutcome::Invalid;
  // Help and version are looked for before any option is taken, so -h wins even over a combination
  // that would be refused, such as -y -n or -t --comment.
  for (const cli::GivenOption& given : parsed.options) {
    if (given.id == kHelp) return ParseOutcome::ShowHelp;
    if (given.id == kVersion) return ParseOutcome::ShowVersion;
  }
  // Options are taken in command-line order, and the first one refused ends the parse.
  for (const cli::GivenOption& given : parsed.options) {
    if (!TakeOption(given, options, error)) return ParseOutcome::Invalid;
  }
  // The words after "--" are joined into commandTail one by one; as soon as one no longer fits,
  // the whole line is Invalid rather than passing a shortened tail on.
  for (char* word : parsed.afterDashes) {
    if (!AppendCommandWord(options.commandTail, sizeof options.commandTail, word)) {
      error = "the arguments after -- are longer than 1,023 bytes";
      return ParseOutcome::Invalid;
    }
  }
  // Checked after every option has been taken, so -n -y is refused as well as -y -n.
  if (options.replaceAll && options.skipAll) {
    error = "-y and -n exclude each other";
    return ParseOutcome::Invalid;
  }
  // -p alone together with -pPASSWORD, in either order, is refused rather than letting one
  // silently override the other.
  if (options.askPassword && options.password[0]) {
    error = "give the password once";
    return ParseOutcome::Invalid;
  }
  // Without operands the archive stays empty, which RunVnkx takes as reading the archive appended
  // to the program itself.
  if (!parsed.operands.empty()) options.archive = parsed.operands[0];
  // Every operand after the first is a MEMBER or MASK; none leaves members empty, and RunVnkx then
  // selects every entry with "*".
  for (size_t i = 1; i < parsed.operands.size(); i++) options.members.push_back(parsed.operands[i]);
  return ParseOutcome::Run;
}

}  // namespace vnk::vnkx
