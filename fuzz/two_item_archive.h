// What the decoder fuzz targets share: an archive of two compressed items
// built around the fuzzer's bytes (the second solid, going on from the first),
// written to a file of this process and decoded by the real decoder through
// the real data path (archive_items.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "archive_items.h"
#include "fuzz_run.h"
#include "pack/block_writer.h"
#include "unpack/lz_decoder.h"

namespace vnk::fuzzing {

// The archive so far: marker and main block; items follow.
inline std::vector<uint8_t> StartArchive() {
  std::vector<uint8_t> archive = pack::BuildMarker();
  pack::PutBytes(archive, pack::BuildMainBlock({}));
  return archive;
}

inline void AddItem(std::vector<uint8_t>& archive, const std::vector<uint8_t>& packed, uint32_t unpackedSize,
                    uint8_t method, bool solid) {
  pack::FileBlockFields fields;
  fields.name = {static_cast<uint8_t>(solid ? 's' : 'f')};
  fields.packedSize = packed.size();
  fields.unpackedSize = unpackedSize;
  fields.unpackVersion = 29;
  fields.method = method;
  if (solid) fields.flags |= kFileSolid;
  pack::PutBytes(archive, pack::BuildFileBlock(fields));
  pack::PutBytes(archive, packed);
}

// Ends the archive, writes it and decodes its two items.
inline void DecodeItems(std::vector<uint8_t>& archive, uint32_t unpackedSize, const char* target) {
  pack::PutBytes(archive, pack::BuildEndBlock({}));
  const std::string path = WriteArchiveFile(archive, target);
  FuzzRun fuzzRun(0);
  ArchiveReader reader(fuzzRun.run);
  if (!reader.OpenReporting(path.c_str()) || !reader.ProbeArchive(false)) return;
  LzDecoder decoder;
  if (!decoder.StartUp()) return;
  std::vector<uint8_t> output(unpackedSize);
  for (int item = 0; item < 2; item++) {
    if (reader.ReadHeader() <= 0) break;
    DecodeItem(reader, decoder, output.data(), unpackedSize);
    reader.SkipToNextBlock();
  }
}

}  // namespace vnk::fuzzing
