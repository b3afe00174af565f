// The two passes the start dialog makes over the module's own file: reading
// the script from the archive comment, and the extraction run itself.
#pragma once

namespace vnk {

// Reads the archive comment of the module at `modulePath` into
// gShellState.comment (NUL-terminated, owned) and commentLength; both stay
// empty without a comment. Failures are logged by the archive reading;
// encrypted headers are read with the run's password.
void ReadComment(const char* modulePath);

// Extracts every file of the archive in the module at `modulePath` into the
// current folder, with the stored paths and NTFS security restored. The
// error reporter's code afterwards reflects this run only.
void RunExtraction(const char* modulePath);

}  // namespace vnk
