// The script's Delete command: before extraction, what matches a name or a
// wildcard mask in the current folder (the destination) is deleted, folders
// with all they hold. A file that is in use is moved aside to "NAME.N.tmp"
// and deleted at the next restart. Nothing is reported: what cannot be
// deleted stays.
//
// Delete acts inside the destination only: a mask that is absolute (a root,
// a drive, a network share) or has a parent component ("..") is refused with
// an error line and a warning exit code, and while the command runs every deletion is confined to
// the destination, so that no link inside it leads the command out.
#pragma once

namespace vnk {

class Run;

// Deletes through the run's files, and logs a refusal to its log.
void DeleteMatching(Run& run, const char* mask);

}  // namespace vnk
