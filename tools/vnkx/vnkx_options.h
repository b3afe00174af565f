// The command line of vnkx.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "base/strings.h"

namespace vnk::vnkx {

enum class Action { Extract, Test, List, Comment };

struct Options {
  Options() = default;
  ~Options();  // wipes the password
  Options(const Options&) = delete;
  Options& operator=(const Options&) = delete;

  Action action = Action::Extract;
  bool listFirst = false;  // -lt: the entries are listed before they are tested
  std::string archive;      // empty: the archive appended to vnkx itself
  std::string destination;  // empty: the current folder
  // MEMBER|MASK words after the archive (empty: every entry), and --exclude masks.
  std::vector<std::string> members;
  std::vector<std::string> excludes;
  bool replaceAll = false;  // -y
  bool skipAll = false;     // -n
  bool quiet = false;
  bool verbose = false;     // a line per entry even on a terminal; -l: the comment too
  bool noRun = false;  // --no-run: a self-extractor's script is not carried out
  bool toStandardOutput = false;  // -O: the files' data to standard output, nothing made
  bool secureLinks = false;  // --secure-links: only links that stay inside the destination
  char password[kPasswordSize] = {};  // -pPASSWORD
  bool askPassword = false;           // -p alone: asked on the terminal before anything is read
  // The words after "--": a self-extractor joins them as a command line
  // (JoinCommandTail), appended to the commands of its Setup and Presetup
  // programs; for vnkx itself (no archive appended to it) "--" only ends
  // the options, and they are ARCHIVE and MEMBERs.
  std::vector<std::string> afterDashes;
  char commandTail[kNameBufferSize] = {};
};

enum class ParseOutcome { Run, ShowHelp, ShowVersion, Invalid };

// On Invalid, `error` says why. A password is moved out of argv into
// options.password; its word in argv is wiped.
ParseOutcome ParseOptions(int argc, char** argv, Options& options, std::string& error);

// For vnkx itself, which carries no archive: the words after "--" are
// ARCHIVE and MEMBERs like those before it, and no command tail.
void TakeWordsAfterDashesAsOperands(Options& options);
// For a self-extractor: the words after "--" as its command tail; false
// with `error` set when they do not fit.
bool JoinCommandTail(Options& options, std::string& error);

// `program` is the name the help shows: vnkx, or a self-extractor's own.
void PrintHelp(std::FILE* out, const char* program);

}  // namespace vnk::vnkx
