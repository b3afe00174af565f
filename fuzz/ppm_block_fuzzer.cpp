// libFuzzer target: PPM blocks. The first input byte becomes a PPM block
// header that starts a new model (its order field, and bit 0x40 for an escape
// byte taken from the second input byte), with a heap of 1 to 4 MiB so that
// long outputs make the model restart; the rest is the range coder's data and
// whatever follows it (commands, further block headers). The item is decoded
// by the real decoder through the real data path, then a solid item of the
// rest alone, which goes on with the same model. The model must stay inside
// its heap and tables, the decoder inside its window and buffers.
//
// Unpacked size: 64 KiB, or 3 MiB when the first byte's top bit is set.
#include <cstdint>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "pack/block_writer.h"
#include "unpack/lz_decoder.h"
#include "unpack/unpack_io.h"

namespace {

std::string ArchivePath() {
  static const std::string path = "/tmp/vnk-ppm-fuzz-" + std::to_string(getpid()) + ".vnk";
  return path;
}

void AddItem(std::vector<uint8_t>& archive, const std::vector<uint8_t>& packed, uint32_t unpackedSize, bool solid) {
  vnk::pack::FileBlockFields fields;
  fields.name = {static_cast<uint8_t>(solid ? 's' : 'f')};
  fields.packedSize = packed.size();
  fields.unpackedSize = unpackedSize;
  fields.unpackVersion = 29;
  fields.method = 0x35;
  if (solid) fields.flags |= vnk::pack::file_flag::kSolid;
  vnk::pack::PutBytes(archive, vnk::pack::BuildFileBlock(fields));
  vnk::pack::PutBytes(archive, packed);
}

}  // namespace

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

  std::vector<uint8_t> archive = vnk::pack::BuildMarker();
  vnk::pack::PutBytes(archive, vnk::pack::BuildMainBlock({}));
  AddItem(archive, first, unpackedSize, false);
  AddItem(archive, second, unpackedSize, true);
  vnk::pack::PutBytes(archive, vnk::pack::BuildEndBlock({}));
  FILE* file = std::fopen(ArchivePath().c_str(), "wb");
  std::fwrite(archive.data(), 1, archive.size(), file);
  std::fclose(file);

  vnk::ArchiveReader reader;
  if (!reader.OpenReporting(ArchivePath().c_str()) || !reader.ProbeArchive(false)) return 0;
  vnk::UnpackIO io;
  vnk::LzDecoder decoder(io);
  decoder.StartUp();
  std::vector<uint8_t> output(unpackedSize);
  for (int item = 0; item < 2; item++) {
    if (reader.ReadHeader() <= 0) break;
    io.Reset();
    io.progressOn = false;
    io.SetMemoryOutput(output.data(), unpackedSize);
    io.AttachFiles(&reader, nullptr);
    io.packedLeft = static_cast<int64_t>(reader.fileHeader.packedSize64);
    decoder.targetSize = unpackedSize;
    decoder.Decode(29, item == 1);
    if (io.bytesWritten > unpackedSize) __builtin_trap();
    reader.SkipToNextBlock();
  }
  return 0;
}
