// What the decoder and round-trip targets share: archives written to a file
// of this process, and their items decoded into memory by the real decoder
// through the real data path, as the extraction decodes them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vnk {
class ArchiveReader;
class LzDecoder;
}  // namespace vnk

namespace vnk::fuzzing {

// Writes `bytes` to a file of this process named after `purpose` (the same
// file every time; removed when the process ends) and returns its path.
std::string WriteArchiveFile(const std::vector<uint8_t>& bytes, const char* purpose);

// Decodes the item whose file header `reader` has just read into `output`,
// which has room for `size` bytes (the item's unpacked size): a stored item
// is copied, a compressed one decoded by `decoder` (solid when the header
// says so). Returns the count of bytes the item produced, which traps when it
// exceeds `size`; `crc` (may be null) gets the CRC-32 of the output.
uint64_t DecodeItem(ArchiveReader& reader, LzDecoder& decoder, uint8_t* output, uint32_t size, uint32_t* crc = nullptr);

}  // namespace vnk::fuzzing
