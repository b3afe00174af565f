#include "archive_items.h"

#include <cstdio>
#include <map>

#include "archive/archive_reader.h"
#include "temporary_paths.h"
#include "unpack/lz_decoder.h"
#include "unpack/unpack_io.h"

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
  if (path.empty()) path = ProcessPath(std::string(purpose) + "-fuzz", ".vnk");
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) __builtin_trap();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return path;
}

uint64_t DecodeItem(ArchiveReader& reader, LzDecoder& decoder, UnpackIO& io, uint8_t* output, uint32_t size) {
  const FileHeader& header = reader.fileHeader;
  io.Reset();
  io.progressOn = false;
  io.SetMemoryOutput(output, size);
  io.AttachFiles(&reader, nullptr);
  io.packedLeft = static_cast<int64_t>(header.packedSize64);
  if (header.method == kMethodStored) {
    io.CopyStored(size);
  } else {
    decoder.targetSize = size;
    decoder.Decode(header.unpackVersion, (header.Flags() & kFileSolid) != 0);
  }
  if (io.bytesWritten > size) __builtin_trap();
  return io.bytesWritten;
}

}  // namespace vnk::fuzzing
