// Archives for reader and extraction tests, made with the writer library and
// written into a test folder. Damaged archives are built block by block, so
// each test says what is wrong with its archive.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "crypt/crc32.h"
#include "pack/archive_writer.h"
#include "pack/block_writer.h"
#include "test_folder.h"

namespace vnk::testing {

using pack::Bytes;

inline Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

inline pack::Entry FileEntry(const std::string& name, const std::string& data) {
  pack::Entry entry;
  entry.name = name;
  entry.data = BytesOf(data);
  entry.times.modification = {2021, 6, 15, 10, 20, 31, 1234567};
  return entry;
}

inline pack::Entry FolderEntry(const std::string& name) {
  pack::Entry entry;
  entry.name = name;
  entry.isDirectory = true;
  entry.attributes = pack::kAttributeDirectory;
  return entry;
}

// Writes the entries as an archive (volumes when options.volumeSize is set)
// starting at `path`, packed by `method` ("store" or an LZ level); returns the
// names of the volumes written.
inline std::vector<std::string> WriteArchive(const std::string& path, const std::vector<pack::Entry>& entries,
                                             pack::ArchiveOptions options = {}, const std::string& method = "store") {
  const std::string first = options.volumeSize ? pack::FirstVolumeName(path, options.naming) : path;
  pack::FileVolumes sink(first, options.naming, true);
  std::unique_ptr<pack::PackingMethod> packing = pack::MakePackingMethod(method);
  pack::ArchiveWriter writer(sink, *packing, options);
  bool ok = writer.Begin();
  for (const pack::Entry& entry : entries) ok = ok && writer.Add(entry);
  ok = ok && writer.Finish();
  EXPECT_TRUE(ok) << writer.Error() << sink.Error();
  return sink.Names();
}

// An archive assembled from hand-built blocks: marker, main block, then
// `blocks` as they stand (no end block unless one is among them).
inline Bytes RawArchive(const std::vector<Bytes>& blocks, const pack::MainBlockFields& main = {}) {
  Bytes archive = pack::BuildMarker();
  pack::PutBytes(archive, pack::BuildMainBlock(main));
  for (const Bytes& block : blocks) pack::PutBytes(archive, block);
  return archive;
}

// A stored file block followed by its data.
inline Bytes StoredFileBlock(const std::string& name, const std::string& data, pack::FileBlockFields fields = {}) {
  fields.name = BytesOf(name);
  fields.packedSize = fields.unpackedSize = data.size();
  fields.dataCrc = Crc32(data.data(), data.size());
  Bytes block = pack::BuildFileBlock(fields);
  pack::PutBytes(block, BytesOf(data));
  return block;
}

inline Bytes ServiceBlock(const std::string& name, const Bytes& data, pack::FileBlockFields fields = {}) {
  fields.blockType = kServiceBlock;
  fields.name = BytesOf(name);
  fields.packedSize = fields.unpackedSize = data.size();
  fields.dataCrc = Crc32(data.data(), data.size());
  Bytes block = pack::BuildFileBlock(fields);
  pack::PutBytes(block, data);
  return block;
}

inline Bytes EndBlock() { return pack::BuildEndBlock({}); }

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
  TestFolder::Write(path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace vnk::testing
