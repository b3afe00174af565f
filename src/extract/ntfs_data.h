// NTFS security descriptors ("ACL" blocks) and named streams ("STM" blocks)
// stored after a file, applied to the file just extracted.
#pragma once
#include "support/strings.h"

namespace vnk {

class ArchiveReader;
struct ExtractionSettings;

// Applies the service block just read by `reader` to the file `name`
// (`wideName` may be null). Blocks of other names are ignored.
void RestoreNtfsData(ExtractionSettings& settings, ArchiveReader& reader, const char* name, const WideChar* wideName);

}  // namespace vnk
