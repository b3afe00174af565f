// What the restore of security descriptors and the restore of streams share:
// the names of their blocks, how a block is named in messages, and the
// reading of its data where nothing else would report damage.
#pragma once
#include <cstdint>

#include "support/grow_buffer.h"

namespace vnk {

class ArchiveReader;

constexpr char kServiceAcl[] = "ACL";
constexpr char kServiceStream[] = "STM";

// The service block just read, as messages name it (`shown`, 1,024 bytes):
// "file:NAME" for a stream with a plain name, else "file (ACL)" or
// "file (STM)".
void ShownServiceName(ArchiveReader& reader, const char* owner, char* shown);

// Reads the block's data into `data` (or only checks it when `data` is null).
// A damaged header or damaged data is logged as "CRC failed in `shown`"
// (BadCrc is stored by the reader). True when the data was read.
bool LoadReportingCrc(ArchiveReader& reader, GrowBuffer<uint8_t>* data, const char* shown);

}  // namespace vnk
