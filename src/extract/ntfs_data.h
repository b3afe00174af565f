// NTFS data stored after a file: its security descriptor (an "ACL" service
// block) and its named streams (one "STM" block each), applied to the file
// just extracted.
#pragma once
#include <cstddef>

#include "base/strings.h"
#include "platform/platform.h"

namespace vnk {

class ArchiveReader;
struct ExtractionSettings;

// Applies the service block just read by `reader` to the file or folder
// `name` (`wideName` may be null); blocks of other names are ignored. In test
// mode the data of "ACL" and "STM" blocks is only checked.
void RestoreServiceData(ExtractionSettings& settings, ArchiveReader& reader, const char* name,
                        const WideChar* wideName);

// The parts of RestoreServiceData, one per block name.
void RestoreAcl(ExtractionSettings& settings, ArchiveReader& reader, const char* name, const WideChar* wideName);
void RestoreStream(ExtractionSettings& settings, ArchiveReader& reader, const char* name, const WideChar* wideName);

// Enables the security and restore privileges, once per process, and
// tells whether system ACLs can be set. The privileges belong to the
// process's token, not to a run: what was enabled stays enabled.
bool SecurityPrivilegeEnabled();

}  // namespace vnk
