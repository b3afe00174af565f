#include "extract/ntfs_data.h"

namespace vnk {

// Security descriptors and streams are not restored yet: their blocks are
// passed over like any other service block.
void RestoreNtfsData(ExtractionSettings& settings, ArchiveReader& reader, const char* name, const WideChar* wideName) {}

}  // namespace vnk
