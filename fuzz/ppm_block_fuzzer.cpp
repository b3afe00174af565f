// libFuzzer target: PPM blocks. The first input byte becomes a PPM block
// header that starts a new model (its order field, and bit 0x40 for an escape
// byte taken from the second input byte), with a heap of 1 to 4 MiB so that
// long outputs make the model restart; the rest is the range coder's data and
// whatever follows it (commands, filter records, further block headers). The
// item is decoded by the real decoder through the real data path, then a
// solid item of the rest alone, which goes on with the same model. The model
// must stay inside its heap and tables, the decoder inside its window and
// buffers.
//
// Unpacked size: 64 KiB, or 3 MiB when the first byte's top bit is set.
#include <cstdint>
#include <vector>

#include "two_item_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint32_t unpackedSize = data[0] & 0x80 ? (3u << 20) : (64u << 10);
  // The header: PPM mark, new model, the order field; escape byte when asked.
  std::vector<uint8_t> first = {static_cast<uint8_t>(0x80 | 0x20 | (data[0] & 0x5F)), static_cast<uint8_t>(data[1] & 3)};
  if (data[0] & 0x40) first.push_back(data[2]);
  first.insert(first.end(), data + 3, data + size);
  // The solid item continues the model with a fresh range coder.
  std::vector<uint8_t> second = {0x80};
  second.insert(second.end(), data + 3, data + size);

  std::vector<uint8_t> archive = vnk::fuzzing::StartArchive();
  vnk::fuzzing::AddItem(archive, first, unpackedSize, 0x35, false);
  vnk::fuzzing::AddItem(archive, second, unpackedSize, 0x35, true);
  vnk::fuzzing::DecodeItems(archive, unpackedSize, "ppm");
  return 0;
}
