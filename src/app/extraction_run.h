// The two passes the start dialog makes over the module's own file: reading
// the script from the archive comment, and the extraction run itself.
#pragma once

#include "support/exit_code.h"

namespace vnk {

class Run;
struct ShellState;

// Reads the archive comment of the module at `modulePath` into
// shell.comment (NUL-terminated, owned) and commentLength; both stay empty
// without a comment. Failures are logged by the archive reading; encrypted
// headers are read with the run's password. A terminating error (a
// declined password for encrypted headers, a failed read) leaves the run
// ended.
void ReadComment(ShellState& shell, const char* modulePath);

// Extracts every file of the archive in the module at `modulePath` into the
// current folder, with the stored paths and NTFS security restored. The
// run's exit code afterwards reflects this pass only; returns the run's
// result.
ExitCode RunExtraction(Run& run, const char* modulePath);

}  // namespace vnk
