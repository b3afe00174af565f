// The command line of vnkx.
#pragma once
#include <cstdio>
#include <string>

#include "support/strings.h"

namespace vnk::vnkx {

enum class Action { Extract, Test, List };

struct Options {
  Options() = default;
  ~Options();  // wipes the password
  Options(const Options&) = delete;
  Options& operator=(const Options&) = delete;

  Action action = Action::Extract;
  std::string archive;      // empty: the archive appended to vnkx itself
  std::string destination;  // empty: the current folder
  bool replaceAll = false;  // -y
  bool skipAll = false;     // -n
  bool quiet = false;
  bool noRun = false;  // --no-run: a self-extractor's script is not carried out
  char password[kPasswordSize] = {};  // -p; empty: asked when needed
  // The words after "--", joined as a command line: appended to the
  // commands of a self-extractor's Setup and Presetup programs.
  char commandTail[kNameBufferSize] = {};
};

enum class ParseOutcome { Run, ShowHelp, ShowVersion, Invalid };

// On Invalid, `error` says why. A password is moved out of argv into
// options.password; its word in argv is wiped.
ParseOutcome ParseOptions(int argc, char** argv, Options& options, std::string& error);

void PrintHelp(std::FILE* out);

}  // namespace vnk::vnkx
