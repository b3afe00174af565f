// libFuzzer target: any bytes as the packed data of one LZ item, decoded by
// the real decoder through the real data path, followed by a solid item of
// the same bytes. The decoder must stay inside its window, input buffer and
// tables, and never write more than the unpacked size.
//
// The first two input bytes choose the unpacked size (up to 64 KiB, or 5 MiB
// for inputs that start with 0xFF so that flushes and window wraps are
// reached); the rest is the packed data.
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
  static const std::string path = "/tmp/vnk-lz-fuzz-" + std::to_string(getpid()) + ".vnk";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint32_t unpackedSize = data[0] == 0xFF ? (5u << 20) : (uint32_t{data[0]} << 8 | data[1]);
  const std::vector<uint8_t> packed(data + 2, data + size);

  std::vector<uint8_t> archive = vnk::pack::BuildMarker();
  vnk::pack::PutBytes(archive, vnk::pack::BuildMainBlock({}));
  for (int item = 0; item < 2; item++) {
    vnk::pack::FileBlockFields fields;
    fields.name = {static_cast<uint8_t>('a' + item)};
    fields.packedSize = packed.size();
    fields.unpackedSize = unpackedSize;
    fields.unpackVersion = 29;
    fields.method = 0x33;
    if (item == 1) fields.flags |= vnk::pack::file_flag::kSolid;
    vnk::pack::PutBytes(archive, vnk::pack::BuildFileBlock(fields));
    vnk::pack::PutBytes(archive, packed);
  }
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
