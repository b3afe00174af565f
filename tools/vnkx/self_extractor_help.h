// A self-extractor's own --help: what it installs, where, and the options
// an installer's user needs, instead of vnkx's whole help (which
// --help --verbose still shows).
#pragma once

namespace vnk {
class Run;
}

namespace vnk::vnkx {

// Prints the help of the self-extractor `archive` (the running program),
// started as `program`. Reads the script and the entries' headers; with
// encrypted headers, which need a password, it says less.
void PrintSelfExtractorHelp(Run& run, const char* archive, const char* program);

}  // namespace vnk::vnkx
