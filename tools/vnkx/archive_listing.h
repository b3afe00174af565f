// vnkx -l: the entries of an archive, one line each.
#pragma once

namespace vnk::vnkx {

// Lists the archive `path` (all its volumes) on standard output. False when
// it could not be read as an archive.
bool ListArchive(const char* path, char* password);

}  // namespace vnk::vnkx
