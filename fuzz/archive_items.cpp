/*
 * Writes fuzz inputs to files that live as long as the process and decodes one item of an archive
 * into memory. A function-local static map keeps one path per purpose, created on first use, so
 * each later call overwrites the same file and the map's destructor removes them all at normal
 * exit. DecodeItem joins an ItemSource over the reader's current header to an UnpackedSink aimed
 * at the caller's buffer, then copies a stored item or hands the rest to the decoder.
 */
#include "archive_items.h"

#include <cstdio>
#include <map>

#include "archive/archive_reader.h"
#include "archive/item_source.h"
#include "temporary_paths.h"
#include "unpack/lz_decoder.h"
#include "unpack/unpacked_sink.h"

namespace vnk::fuzzing {

namespace {

// The file of each purpose, removed when the process ends normally.
struct WrittenFiles {
  std::map<std::string, std::string> paths;
  ~WrittenFiles() {
    for (const auto& [purpose, path] : paths) std::remove(path.c_str());
  }
};

}  // namespace

std::string WriteArchiveFile(const std::vector<uint8_t>& bytes, const char* purpose) {
  static WrittenFiles written;
  std::string& path = written.paths[purpose];
  // A new entry holds an empty path, which is the sign that this purpose has no file yet.
  if (path.empty()) path = ProcessPath(std::string(purpose) + "-fuzz", ".vnk");
  FILE* file = std::fopen(path.c_str(), "wb");
  // A file that cannot be opened stops the process through a trap.
  if (!file) __builtin_trap();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return path;
}

uint64_t DecodeItem(ArchiveReader& reader, LzDecoder& decoder, uint8_t* output, uint32_t size, uint32_t* crc) {
  const FileHeader& header = reader.fileHeader;
  ItemSource source(reader, header);
  source.ShowProgress(false);
  UnpackedSink sink(reader.GetRun());
  sink.ToMemory(output, size);
  if (header.method == kMethodStored) {
    if (!CopyStored(source, sink, size)) __builtin_trap();
  } else {
    decoder.Decode(source, sink, header.unpackVersion, (header.Flags() & kFileSolid) != 0, size);
  }
  // The sink counts every byte it received, so more than `size` is caught here.
  if (sink.BytesWritten() > size) __builtin_trap();
  if (crc) *crc = sink.Crc();
  return sink.BytesWritten();
}

}  // namespace vnk::fuzzing
