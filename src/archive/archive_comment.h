// The archive comment: the script of the self-extracting module, stored as
// the data of a "CMT" service block before the first file.
#pragma once
#include <cstdint>

#include "support/grow_buffer.h"

namespace vnk {

class ArchiveReader;

// Fills `comment` with the archive's comment as 8-bit ANSI text (no
// terminator). True when the archive has a non-empty comment that could be
// read. The reader's position is the same afterwards.
bool LoadComment(ArchiveReader& reader, GrowBuffer<uint8_t>& comment);

// Reads and converts the data of the "CMT" block just read; its length, or 0
// when it could not be read.
int32_t DecodeCommentData(ArchiveReader& reader, GrowBuffer<uint8_t>& comment);

}  // namespace vnk
