// What vnkx makes sure of before it extracts, tests or lists anything, so
// that an archive that cannot be read fails with one clear line and leaves
// nothing behind (no destination folder made):
// - the archive is a regular file, not a pipe;
// - a later volume named on the command line gives way to the first one;
// - encrypted headers have a password (asked for now on a terminal) and it
//   is the right one;
// - entries that are encrypted and selected have a password to be read with.
#pragma once
#include <functional>

namespace vnk {
class ArchiveReader;
class Run;
struct ExtractionSettings;
}

namespace vnk::vnkx {

// 0 when `path` opens and is a regular file; otherwise the exit code, with
// the reason said.
int CheckArchiveFile(Run& run, const char* path);

// When `archive` (kNameBufferSize bytes) is a later volume of a multi-volume
// archive, it becomes the first volume's name, which is said. A later volume
// whose first one cannot be found stays, with a warning.
void StartAtFirstVolume(Run& run, char* archive);

// Opens the archive and reads its first headers with the run's password.
// Encrypted headers without a password: asked for on a
// terminal, refused without one. 0 when the archive can be read; otherwise
// the exit code, with the reason said once.
int CheckArchive(Run& run, const char* archive);

// Whether an entry that `settings` selects is encrypted (it would need a
// password that the run does not hold yet).
bool SelectsEncryptedEntry(Run& run, const char* archive, ExtractionSettings& settings);

// Reads every block header of the probed archive in order, across its
// volumes, and calls `visit` after each one is read (the reader then holds
// its record and stands at its data). Stops when `visit` returns false. An
// end block that only leads to the next volume is passed by.
void WalkArchive(ArchiveReader& reader, const std::function<bool()>& visit);

}  // namespace vnk::vnkx
