// Writing VNK archives: entries from files on disk or from memory, packed at
// one of six levels, optionally solid, encrypted, in volumes, with a comment
// (an installer's script).
//
//   #include <vnk/archive_writer.h>
//
//   vnk::WriteOptions options;
//   options.level = vnk::PackingLevel::Best;
//   vnk::ArchiveWriter writer("out.vnk", options);
//   bool ok = writer.AddFile("docs\\readme.txt", "readme.txt") && writer.Finish();
//   if (!ok) std::fprintf(stderr, "%s\n", writer.Error().c_str());
//
// The archive is written under a temporary name beside its place and takes
// its name at Finish: an archive that was not finished leaves nothing
// behind, and a file that had the name stays as it was until then.
//
// Entry names are UTF-8, with "\" or "/" between folders; they are stored
// with "\". Calls return false once one has failed; Error() says why.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vnk {

enum class PackingLevel { Store, Fastest, Fast, Normal, Good, Best };

struct WriteOptions {
  PackingLevel level = PackingLevel::Normal;
  // One stream over every file: smaller with many similar files, but an
  // entry can only be decoded after the ones before it.
  bool solid = false;
  // 0: one archive file. Otherwise no volume grows beyond this many bytes;
  // volumes are named name.part1.vnk, name.part2.vnk and so on.
  uint64_t volumeSize = 0;
  // Stored as the archive comment, 8-bit text (a self-extractor reads its
  // script from it). Empty: no comment.
  std::string comment;
  // Non-empty: every entry's data is encrypted (AES-128) with a key derived
  // from it, and with `encryptHeaders` the names and the comment too.
  std::string password;
  bool encryptHeaders = false;
  // Replace a file that is already at the archive's name.
  bool replaceExisting = true;
};

class ArchiveWriter {
 public:
  // Starts the archive at `path`: nothing is written until the first
  // Add call or Finish. The options are checked there too.
  ArchiveWriter(const std::string& path, const WriteOptions& options);
  // Without Finish, what was written is deleted.
  ~ArchiveWriter();
  ArchiveWriter(const ArchiveWriter&) = delete;
  ArchiveWriter& operator=(const ArchiveWriter&) = delete;

  // A folder entry (its contents are added on their own).
  bool AddFolder(const std::string& name);
  // A file entry with the contents of the file at `path`, read piece by
  // piece, with its modification time. False when it cannot be read.
  bool AddFile(const std::string& name, const std::string& path);
  // A file entry with `size` bytes from `data`, timed now.
  bool AddData(const std::string& name, const void* data, size_t size);

  // Ends the archive and gives it its name; false when that failed, and
  // then nothing is left behind.
  bool Finish();

  // Why the last call failed; empty while none did.
  const std::string& Error() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vnk
