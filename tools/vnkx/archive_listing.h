// vnkx -l and --comment: what an archive holds, and its comment.
#pragma once

namespace vnk {
class Run;
struct ExtractionSettings;
}

namespace vnk::vnkx {

// Lists the entries of the archive `path` (all its volumes) that `settings`
// selects on standard output, one line each, then their totals; with
// `withComment` the archive comment comes first. False when it could not be
// read as an archive.
bool ListArchive(Run& run, const char* path, ExtractionSettings& settings, bool withComment);

// Shows the archive comment on standard output; the exit code.
int PrintComment(Run& run, const char* path);

}  // namespace vnk::vnkx
