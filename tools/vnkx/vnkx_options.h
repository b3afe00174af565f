// The command line of vnkx.
#pragma once
#include <cstdio>
#include <string>

namespace vnk::vnkx {

enum class Action { Extract, Test, List };

struct Options {
  Action action = Action::Extract;
  std::string archive;      // empty: the archive appended to vnkx itself
  std::string destination;  // empty: the current folder
  bool replaceAll = false;  // -y
  bool skipAll = false;     // -n
  bool quiet = false;
};

enum class ParseOutcome { Run, ShowHelp, ShowVersion, Invalid };

// On Invalid, `error` says why.
ParseOutcome ParseOptions(int argc, char** argv, Options& options, std::string& error);

void PrintHelp(std::FILE* out);

}  // namespace vnk::vnkx
