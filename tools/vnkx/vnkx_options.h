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
  bool secureLinks = false;  // --secure-links: only links that stay inside the destination
  char password[kPasswordSize] = {};  // -pPASSWORD
  bool askPassword = false;           // -p alone: asked on the terminal before anything is read
  // The words after "--", joined as a command line: appended to the
  // commands of a self-extractor's Setup and Presetup programs.
  char commandTail[kNameBufferSize] = {};
};

enum class ParseOutcome { Run, ShowHelp, ShowVersion, Invalid };

// On Invalid, `error` says why. A password is moved out of argv into
// options.password; its word in argv is wiped.
ParseOutcome ParseOptions(int argc, char** argv, Options& options, std::string& error);

// `program` is the name the help shows: vnkx, or a self-extractor's own.
void PrintHelp(std::FILE* out, const char* program);

}  // namespace vnk::vnkx
