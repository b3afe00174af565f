// The high-level writer: lays out a whole archive with correct values.
//
// Every volume starts with the marker and the main block and ends with an
// end block. The comment, when there is one, is the "CMT" service block right
// after the first main block, where the reader's pre-scan finds it. Entries
// follow in the order they are added, each file block followed by the
// service blocks ("ACL", "STM", ...) that belong to it. With a volume size,
// any block's packed data is split across volumes: each part gets its own
// header, flagged as continuing from the previous or into the next volume; a
// part that continues carries the CRC-32 of its own packed bytes, the last
// part the CRC-32 of the whole unpacked data. In an encrypted archive the
// split is made in the encrypted bytes, and those are what a part's CRC covers.
//
// Entries are packed before their header is written: the header holds the
// packed size and the CRCs. A file's bytes are read in pieces and its packed
// (and encrypted) bytes wait in a spool that holds a few MiB in memory and
// the rest in a temporary file, so that memory does not grow with the file.
// A file stored as it is, without a password, goes from its source into the
// archive directly.
//
// With threads (UseThreads), the files of an archive that is not solid are
// packed side by side, each into a spool of its own by a method of its own,
// and written in the order they came; with a password the threads derive
// the files' keys too, those of a solid archive's files included, whose
// packing goes on in order. The archive is the same whatever the number of
// threads.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "pack/archive_encryption.h"
#include "pack/block_writer.h"
#include "pack/entry_times.h"
#include "pack/name_encoding.h"
#include "pack/packed_spool.h"
#include "pack/packing_method.h"
#include "pack/salt_source.h"
#include "pack/task_pool.h"
#include "pack/volume_names.h"
#include "pack/volume_sink.h"

namespace vnk::pack {

// Windows file attributes, the ones the writer derives.
constexpr uint32_t kAttributeReadOnly = 0x01;
constexpr uint32_t kAttributeDirectory = 0x10;
constexpr uint32_t kAttributeArchive = 0x20;

// A service block after a file: "ACL" (a security descriptor), "STM" (a named
// stream: `subData` holds its name in UTF-16LE), "AV" or any other name.
struct ServiceEntry {
  std::string name;
  Bytes subData;
  Bytes data;
  uint32_t attributes = 0;
};

struct Entry {
  // UTF-8; "/" or "\" between folders. An entry of a Unix host may have a
  // name that is no UTF-8: its bytes are then stored as they are.
  std::string name;
  bool isDirectory = false;
  Bytes data;
  uint32_t attributes = kAttributeArchive;
  uint8_t hostSystem = kHostWindows;
  EntryTimes times;
  std::vector<ServiceEntry> services;
};

struct Comment {
  Bytes text;          // as stored: 8-bit text, or UTF-16LE when `utf16`
  bool utf16 = false;
};

// Little-endian UTF-16 bytes of `text` (for comments and stream names).
Bytes Utf16LeBytes(const std::u16string& text);

struct ArchiveOptions {
  bool solid = false;
  // 0: one archive file. Otherwise no volume grows beyond this many bytes,
  // the bytes ahead of the first archive marker included.
  uint64_t volumeSize = 0;
  VolumeNaming naming = VolumeNaming::New;
  // The form of names that are not plain ASCII.
  NameForm nameForm = NameForm::OemWithUnicode;
  std::optional<Comment> comment;
  // Written ahead of the first marker: a self-extractor's module and texts.
  Bytes firstVolumePrefix;
  // The time recorded for the comment block.
  DateTime archiveTime;
  // With a password: every file's data, the comment and the other service
  // data are encrypted, and with encryptHeaders every header after the main
  // block too.
  std::optional<EncryptionOptions> encryption;
};

class ArchiveWriter {
 public:
  // `method` packs file data; it must outlive the writer.
  ArchiveWriter(VolumeSink& sink, PackingMethod& method, ArchiveOptions options);
  ~ArchiveWriter();
  ArchiveWriter(const ArchiveWriter&) = delete;
  ArchiveWriter& operator=(const ArchiveWriter&) = delete;

  // Packs queued files on `pool`'s threads (it must outlive the writer);
  // side by side, with methods made by `makeMethod` (one a thread at
  // most), when the archive is not solid. Before Begin.
  using MethodMaker = std::function<std::unique_ptr<PackingMethod>()>;
  void UseThreads(TaskPool& pool, MethodMaker makeMethod);

  // First volume: prefix, marker, main block, comment.
  bool Begin();
  // A folder, or a file whose data is `entry.data`.
  bool Add(const Entry& entry);
  using DataReader = pack::DataReader;
  // A file of `size` bytes read piece by piece through `read` (as often as
  // the method needs: a stored file is read twice, once for its CRC and
  // once to be written), packed with the writer's method. `entry.data` is
  // not used.
  bool AddFile(const Entry& entry, uint64_t size, const DataReader& read);
  // A file's bytes for QueueFile: read from any thread, one at a time; and
  // why they could not be read, asked when reading failed.
  struct FileSource {
    uint64_t size = 0;
    DataReader read;
    std::function<std::string()> readError;
  };
  // As AddFile, but the file may be packed after the call returns, on
  // another thread, and written later; the source is kept until then (one
  // without a reader reads `entry.data`). Its failure may come out of a
  // later call.
  bool QueueFile(const Entry& entry, FileSource source);
  // Last end block; the sink commits the archive.
  bool Finish();

  const std::string& Error() const { return error_; }
  // Number of volumes begun so far.
  size_t VolumeCount() const { return volumeCount_; }

 private:
  // A block with packed data, before it is cut into volume parts.
  // Its packed bytes are in `packed`, or else read through `reader`.
  struct DataBlock {
    FileBlockFields fields;  // everything but sizes, CRC and part flags
    const Bytes* packed;
    uint32_t unpackedCrc;
    const DataReader* reader = nullptr;
    uint64_t readerSize = 0;
    uint64_t Size() const { return reader ? readerSize : packed->size(); }
  };
  // A queued file (archive_writer_queue.cpp).
  struct Job {
    Entry entry;
    FileSource source;
    DataBlock block{};
    Bytes none;  // the block's packed bytes until its spool holds them
    Salt salt{};
    DerivedKey key{};
    PackedSpool spool;
    DataReader spoolReader;
    // Set by the job's task when it ends: the file packed (or its key
    // derived, in a solid archive), or why not.
    std::atomic<bool> ready{false};
    bool packed = false;
    std::string error;
    ~Job();
  };

  bool FillFileFields(const Entry& entry, FileBlockFields& fields);
  // The CRC of `size` bytes of the block's data at `offset`, or they are
  // written; false when they cannot be read or written.
  bool CrcOfData(const DataBlock& block, uint64_t offset, uint64_t size, uint32_t& crc);
  bool PutData(const DataBlock& block, uint64_t offset, uint64_t size);

  bool StartVolume();
  bool EndVolume(bool last);
  bool WriteDataBlock(const DataBlock& block);
  bool WriteServices(const Entry& entry);
  bool WritePart(const DataBlock& block, uint64_t offset, uint64_t size);
  uint64_t RoomForPart(const DataBlock& block, uint64_t offset) const;
  bool Put(const Bytes& bytes);
  bool Put(const uint8_t* data, size_t size);
  bool Fail(const std::string& message);
  bool EncodeEntryName(const Entry& entry, FileBlockFields& fields);
  bool EncodeHostName(const Entry& entry, FileBlockFields& fields);
  // Encrypts the block's data into `storage` and marks its header, when the
  // archive is encrypted.
  void EncryptData(DataBlock& block, Bytes& storage);
  // The salt of the next encrypted entry (derived salts advance), its key,
  // and the header marks.
  Salt DataSalt();
  DerivedKey DataKey(const Salt& salt) const;
  void MarkEncrypted(DataBlock& block, const Salt& salt) const;
  // The file's packed bytes in `spool` (read back through `spoolReader`),
  // or the file stored as it is; encrypted under `key` when there is one.
  // Any thread may run it; false with `error` (empty when the source
  // failed, which keeps its own message) when the file cannot be packed.
  bool PackFile(DataBlock& file, uint64_t size, const DataReader& read, PackingMethod& method,
                bool continuesSolid, const DerivedKey* key, PackedSpool& spool, const DataReader& spoolReader,
                std::string& error) const;
  // The queued files: packs one (on any thread), writes one (in order),
  // and writes them until at most `waiting` are left.
  void PackJob(Job& job);
  bool WriteJob(Job& job);
  bool WriteJobs(size_t waiting);
  std::unique_ptr<PackingMethod> TakeMethod();
  void GiveBackMethod(std::unique_ptr<PackingMethod> method);
  // A header as it goes into the file: sealed when headers are encrypted.
  Bytes Stored(const Bytes& header) const;
  size_t StoredSize(size_t headerSize) const;

  VolumeSink& sink_;
  PackingMethod& method_;
  ArchiveOptions options_;
  std::string error_;
  size_t volumeCount_ = 0;
  uint64_t volumeUsed_ = 0;     // bytes in the current volume
  bool volumeHasBlocks_ = false;
  bool firstFileWritten_ = false;
  // Every encrypted header carries this one salt: the reader's key cache
  // then derives the header key once, not once per header.
  Salt headerSalt_ = {};
  // Of an encrypted archive.
  std::optional<SaltSource> salts_;
  PackedSpool spool_;
  DataReader spoolReader_;
  // With a salt shared by the archive, its key; the key of the headers.
  std::optional<DerivedKey> sharedKey_;
  std::optional<DerivedKey> headerKey_;

  TaskPool* pool_ = nullptr;
  MethodMaker makeMethod_;
  std::mutex methodsLock_;
  std::vector<std::unique_ptr<PackingMethod>> idleMethods_;
  std::deque<std::unique_ptr<Job>> jobs_;  // queued files, in order
  TaskPool::Group jobTasks_;
};

// The whole archive in memory, one byte vector per volume, stored method:
// the one call a test needs. False with `error` set when the writer refused.
bool WriteArchiveToMemory(const ArchiveOptions& options, const std::vector<Entry>& entries,
                          std::vector<Bytes>& volumes, std::string& error);

}  // namespace vnk::pack
