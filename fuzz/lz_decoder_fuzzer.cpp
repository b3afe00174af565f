// libFuzzer target: any bytes as the packed data of one LZ item, decoded by
// the real decoder through the real data path, followed by a solid item of
// the same bytes. The decoder must stay inside its window, input buffer and
// tables, and never write more than the unpacked size.
//
// The first two input bytes choose the unpacked size (up to 64 KiB, or 5 MiB
// for inputs that start with 0xFF so that flushes and window wraps are
// reached); the rest is the packed data.
#include <cstdint>
#include <vector>

#include "two_item_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint32_t unpackedSize = data[0] == 0xFF ? (5u << 20) : (uint32_t{data[0]} << 8 | data[1]);
  const std::vector<uint8_t> packed(data + 2, data + size);
  std::vector<uint8_t> archive = vnk::fuzzing::StartArchive();
  vnk::fuzzing::AddItem(archive, packed, unpackedSize, 0x33, false);
  vnk::fuzzing::AddItem(archive, packed, unpackedSize, 0x33, true);
  vnk::fuzzing::DecodeItems(archive, unpackedSize, "lz");
  return 0;
}
