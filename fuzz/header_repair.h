// Header checksums made right again after a mutation. Without this almost no
// mutated header gets past its CRC, and the code behind the checks (the
// comment, the script, every field of a service block, the headers of an
// archive with encrypted headers) is never reached with hostile values.
//
// Every block header of the volume gets the check value the reader will
// compute for it: over the bytes the reader takes, only the parsed fields
// when the header says that more bytes follow them, and, when the archive's
// headers are encrypted, over the decrypted header, which is then encrypted
// again with `password`. A stored, unencrypted comment gets the CRC of its
// text, so that a mutated script is read.
//
// A volume whose main block has bit 0 of its first reserved field set (a
// field the reader does not use) is left as it is, so that mismatches are
// fuzzed too.
#pragma once
#include <cstdint>
#include <vector>

namespace vnk::fuzzing {

void RepairHeaderChecks(std::vector<uint8_t>& volume, const char* password);

}  // namespace vnk::fuzzing
