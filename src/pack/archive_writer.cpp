/*
 * Writes an archive into a VolumeSink: StartVolume opens each volume with the optional prefix,
 * marker and main block, and WriteDataBlock cuts each block's header and data into parts that fit
 * beside a reserved end block, closing and opening volumes between parts. PackFile packs a file
 * through a spool while a RunningCrc takes the CRC of what is read; encryption goes through
 * DataSalt, DataKey and MarkEncrypted. Put is the only path to the sink and keeps volumeUsed_,
 * which RoomForPart compares with the volume size. Every failure goes through Fail.
 */
#include "pack/archive_writer.h"

#include <algorithm>

#include "crypt/crc32.h"
#include "crypt/crypt_kernels.h"
#include "support/memory.h"

namespace vnk::pack {

namespace {

// An end block with a volume number: the prefix and two bytes. Every volume
// keeps room for it.
constexpr uint64_t kVolumeEndBlockSize = 9;

// The new-names flag is set only for a multi-volume archive; a volumeSize of 0 leaves both volume
// flags clear.
uint16_t MainFlags(const ArchiveOptions& options) {
  uint16_t flags = 0;
  if (options.solid) flags |= kMainSolid;
  if (options.encryption && options.encryption->encryptHeaders) flags |= kMainEncryptedHeaders;
  if (options.volumeSize) {
    flags |= kMainVolume;
    if (options.naming == VolumeNaming::New) flags |= kMainNewVolumeNames;
  }
  return flags;
}

Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

uint32_t DataCrc(const Bytes& data) { return Crc32(data.data(), data.size()); }

// What RoomForPart returns when not even the part's header fits.
constexpr uint64_t kNoRoom = UINT64_MAX;

// A part with data needs room for at least one byte of it.
bool PartFits(uint64_t room, uint64_t part) { return room != kNoRoom && (part == 0 || room > 0); }

// The piece a file is read and written in.
constexpr size_t kStreamPiece = size_t{1} << 20;

// The CRC of a file's bytes, taken as they are read for the first time,
// whoever reads them and however often: bytes read again add nothing.
class RunningCrc {
 public:
  // Only a piece that starts at or before the covered end and reaches past it adds bytes: with 100
  // covered, a piece at 60 of 80 bytes skips 40 and adds bytes 100 to 139, while one at 150 leaves
  // a gap and is ignored.
  void Take(uint64_t offset, const uint8_t* data, size_t size) {
    if (offset > covered_ || offset + size <= covered_) return;
    const size_t skip = static_cast<size_t>(covered_ - offset);
    state_ = Crc32Update(state_, data + skip, size - skip);
    covered_ = offset + size;
  }
  uint64_t Covered() const { return covered_; }
  uint32_t Value() const { return ~state_; }

 private:
  uint32_t state_ = 0xFFFFFFFFu;
  uint64_t covered_ = 0;
};

// Reads [from, size) through `read` in pieces, into `sink` when there is one.
bool ReadThrough(const DataReader& read, uint64_t from, uint64_t size, PackedSink* sink) {
  if (from >= size) return true;
  // The buffer is the smaller of the range and one piece: 2.5 MiB from 0 is read as 1, 1 and 0.5
  // MiB.
  Bytes piece(static_cast<size_t>(std::min<uint64_t>(size - from, kStreamPiece)));
  for (uint64_t done = from; done < size;) {
    const size_t count = static_cast<size_t>(std::min<uint64_t>(size - done, piece.size()));
    if (!read(done, piece.data(), count)) return false;
    if (sink && !sink->Write(piece.data(), count)) return false;
    done += count;
  }
  return true;
}

}  // namespace

Bytes Utf16LeBytes(const std::u16string& text) {
  Bytes bytes;
  for (char16_t unit : text) PutUInt16(bytes, unit);
  return bytes;
}

ArchiveWriter::ArchiveWriter(VolumeSink& sink, PackingMethod& method, ArchiveOptions options)
    : sink_(sink), method_(method), options_(std::move(options)) {
  // Made before headerSalt_ is drawn below, since DataSalt takes salts from it when no salt is
  // fixed.
  if (options_.encryption) salts_.emplace(*options_.encryption);
  if (options_.encryption && options_.encryption->encryptHeaders) headerSalt_ = DataSalt();
  // Reads packed bytes back from the shared spool; a spool failure also lands in error_ through
  // Fail.
  spoolReader_ = [this](uint64_t offset, uint8_t* buffer, size_t size) {
    return spool_.Read(offset, buffer, size) || Fail(spool_.Error());
  };
}

ArchiveWriter::~ArchiveWriter() {
  // Files still queued are given up: their tasks end before their jobs go.
  if (pool_) pool_->Abandon(jobTasks_);
  if (sharedKey_) WipeMemory(&*sharedKey_, sizeof *sharedKey_);
  if (headerKey_) WipeMemory(&*headerKey_, sizeof *headerKey_);
}

bool ArchiveWriter::Begin() {
  if (options_.encryption) {
    const EncryptionOptions& encryption = *options_.encryption;
    if (!encryption.password || !encryption.password[0]) return Fail("the password is empty");
    if (!IsDecodableVersion(encryption.version)) {
      return Fail("the encryption version must be 29 or 36, not " + std::to_string(encryption.version));
    }
    // The hashing kernels are chosen on first use: here, before threads
    // derive keys side by side.
    CryptKernels();
    // With a fixed salt every entry uses one key, derived once here rather than per entry.
    if (encryption.salt) sharedKey_ = DeriveDataKey(encryption, *encryption.salt);
    if (encryption.encryptHeaders) headerKey_ = DeriveDataKey(encryption, headerSalt_);
  }
  if (!StartVolume()) return false;
  if (!options_.comment) return true;
  DataBlock comment{};
  comment.fields.blockType = kServiceBlock;
  comment.fields.name = TextBytes("CMT");
  // Bit 0 of a comment's attributes marks UTF-16 text.
  comment.fields.attributes = options_.comment->utf16 ? 1 : 0;
  comment.fields.modTimeDos = DosTime(options_.archiveTime);
  comment.fields.unpackedSize = options_.comment->text.size();
  // The comment is stored as it is: its packed bytes are the text itself.
  comment.packed = &options_.comment->text;
  comment.unpackedCrc = DataCrc(options_.comment->text);
  Bytes encrypted;
  // `encrypted` must outlive WriteDataBlock, since after EncryptData the block's packed pointer
  // refers to it.
  EncryptData(comment, encrypted);
  return WriteDataBlock(comment);
}

bool ArchiveWriter::FillFileFields(const Entry& entry, FileBlockFields& fields) {
  if (!EncodeEntryName(entry, fields)) return false;
  fields.hostSystem = entry.hostSystem;
  fields.attributes = entry.attributes;
  fields.modTimeDos = DosTime(entry.times.modification);
  fields.extendedTime = EncodeExtendedTime(entry.times);
  return true;
}

bool ArchiveWriter::Add(const Entry& entry) {
  // With a thread pool the file goes to the queue with no reader, so entry.data is read later.
  if (!entry.isDirectory && pool_) return QueueFile(entry, FileSource{entry.data.size(), nullptr, nullptr});
  if (!entry.isDirectory) return AddFile(entry, entry.data.size(), MemoryReader(entry.data.data(), entry.data.size()));
  // Queued files are written first, so a folder still lands after every earlier entry.
  if (!WriteJobs(0)) return false;
  DataBlock folder{};
  if (!FillFileFields(entry, folder.fields)) return false;
  folder.fields.flags |= kFileDirectoryMask;
  const Bytes none;
  folder.packed = &none;
  return WriteDataBlock(folder) && WriteServices(entry);
}

bool ArchiveWriter::AddFile(const Entry& entry, uint64_t size, const DataReader& read) {
  if (!WriteJobs(0)) return false;
  DataBlock file{};
  if (!FillFileFields(entry, file.fields)) return false;
  // In a solid archive each file after the first continues the previous file's stream.
  if (options_.solid && firstFileWritten_) file.fields.flags |= kFileSolid;
  file.fields.unpackedSize = size;
  const Bytes none;
  file.packed = &none;
  const Salt salt = DataSalt();
  std::optional<DerivedKey> key;
  if (options_.encryption) key = DataKey(salt);
  std::string error;
  const bool packed = PackFile(file, size, read, method_, options_.solid && firstFileWritten_, key ? &*key : nullptr,
                               spool_, spoolReader_, error);
  if (key) WipeMemory(&*key, sizeof *key);
  // An empty error means the source failed and keeps its own message; otherwise the spool's
  // message is recorded.
  if (!packed) return error.empty() ? false : Fail(error);
  // After PackFile, so the encryption version replaces the unpack version the method set.
  if (options_.encryption) MarkEncrypted(file, salt);
  firstFileWritten_ = true;
  return WriteDataBlock(file) && WriteServices(entry);
}

bool ArchiveWriter::PackFile(DataBlock& file, uint64_t size, const DataReader& read, PackingMethod& method,
                             bool continuesSolid, const DerivedKey* key, PackedSpool& spool,
                             const DataReader& spoolReader, std::string& error) const {
  RunningCrc crc;
  // Every read, by the method or by the passes below, goes through here so the CRC sees each byte
  // once.
  const DataReader tracked = [&](uint64_t offset, uint8_t* buffer, size_t count) {
    if (!read(offset, buffer, count)) return false;
    crc.Take(offset, buffer, count);
    return true;
  };
  spool.Start(key);
  PackedForm form;
  if (!method.Pack(EntrySource{size, tracked}, spool, continuesSolid, form)) {
    error = spool.Error();
    return false;
  }
  file.fields.unpackVersion = form.unpackVersion;
  file.fields.method = form.method;
  // Stored without a key, the packed bytes are the source bytes, so the block reads the source
  // again when it is written.
  if (form.Stored() && !key) {
    // Straight from the source; its CRC first, from where the method left off.
    if (!ReadThrough(tracked, crc.Covered(), size, nullptr)) return false;
    file.reader = &read;
    file.readerSize = size;
  } else {
    // Stored with a key: the spool is started again and the raw bytes are fed through it, so they
    // come out under the key.
    if (form.Stored()) {
      spool.Start(key);
      if (!ReadThrough(tracked, 0, size, &spool)) {
        error = spool.Error();
        return false;
      }
    }
    // A method reads all of what it packs; should one not, the CRC of the
    // rest is taken here.
    if (!ReadThrough(tracked, crc.Covered(), size, nullptr)) return false;
    if (!spool.Finish()) {
      error = spool.Error();
      return false;
    }
    file.reader = &spoolReader;
    file.readerSize = spool.Size();
  }
  // Taken after every pass, so it covers all `size` bytes however the method read them.
  file.unpackedCrc = crc.Value();
  return true;
}

// Service data is stored as it is (and encrypted like the files): the
// reader decodes it on its own, outside the solid stream of the files.
bool ArchiveWriter::WriteServices(const Entry& entry) {
  for (const ServiceEntry& service : entry.services) {
    DataBlock block{};
    block.fields.blockType = kServiceBlock;
    block.fields.name = TextBytes(service.name);
    block.fields.subData = service.subData;
    block.fields.attributes = service.attributes;
    block.fields.hostSystem = entry.hostSystem;
    block.fields.modTimeDos = DosTime(entry.times.modification);
    block.fields.unpackedSize = service.data.size();
    block.packed = &service.data;
    block.unpackedCrc = DataCrc(service.data);
    Bytes encryptedService;
    // `encryptedService` lives in the loop body, so it still holds the bytes when WriteDataBlock
    // runs.
    EncryptData(block, encryptedService);
    if (!WriteDataBlock(block)) return false;
  }
  return true;
}

bool ArchiveWriter::Finish() {
  // Queued files are written before the last end block, and only then does the sink commit.
  if (!WriteJobs(0) || !EndVolume(true)) return false;
  return sink_.Commit() || Fail(sink_.Error());
}

bool ArchiveWriter::EncodeEntryName(const Entry& entry, FileBlockFields& fields) {
  std::u16string wide;
  // Non-UTF-8 text is accepted only for a Unix host, whose name bytes are stored as they are.
  if (!Utf8ToUtf16(entry.name, wide)) {
    if (entry.hostSystem == kHostUnix) return EncodeHostName(entry, fields);
    return Fail("the name \"" + entry.name + "\" is not valid UTF-8");
  }
  if (wide.empty() || wide.find(u'\0') != std::u16string::npos) {
    return Fail("the name \"" + entry.name + "\" is empty or holds a zero character");
  }
  // Archived names use backslashes: "a/b" is stored as "a\b".
  std::replace(wide.begin(), wide.end(), u'/', u'\\');
  NameField name = EncodeName(wide, options_.nameForm);
  // Both the unit count and the encoded field size are limited, since a name form may take more
  // bytes than characters.
  if (wide.size() > kMaxNameUnits || name.bytes.size() > static_cast<size_t>(kMaxNameFieldSize)) {
    return Fail("the name \"" + entry.name + "\" is longer than the " + std::to_string(kMaxNameUnits) +
                " characters an archived name can have");
  }
  fields.name = name.bytes;
  if (name.unicodeFlag) fields.flags |= kFileUnicodeName;
  return true;
}

// A Unix name that is no UTF-8: its bytes are the host's own, stored as
// they stand in the 8-bit name form, without a Unicode form.
bool ArchiveWriter::EncodeHostName(const Entry& entry, FileBlockFields& fields) {
  if (entry.name.empty() || entry.name.find('\0') != std::string::npos) {
    return Fail("the name \"" + entry.name + "\" is empty or holds a zero character");
  }
  // Here bytes are counted against the character limit, as each byte is stored as one character.
  if (entry.name.size() > kMaxNameUnits) {
    return Fail("the name \"" + entry.name + "\" is longer than the " + std::to_string(kMaxNameUnits) +
                " characters an archived name can have");
  }
  fields.name.assign(entry.name.begin(), entry.name.end());
  std::replace(fields.name.begin(), fields.name.end(), uint8_t{'/'}, uint8_t{'\\'});
  return true;
}

void ArchiveWriter::EncryptData(DataBlock& block, Bytes& storage) {
  // Without a password the block keeps its plain bytes and flags.
  if (!options_.encryption) return;
  const Salt salt = DataSalt();
  DerivedKey key = DataKey(salt);
  storage = EncryptPackedData(*block.packed, key);
  WipeMemory(&key, sizeof key);
  // The block now points into `storage`, so the caller must keep it until the block is written.
  block.packed = &storage;
  MarkEncrypted(block, salt);
}

Salt ArchiveWriter::DataSalt() {
  if (!options_.encryption) return Salt{};
  // A fixed salt is reused for every entry; otherwise each call advances the salt source.
  return options_.encryption->salt ? *options_.encryption->salt : salts_->Next();
}

DerivedKey ArchiveWriter::DataKey(const Salt& salt) const {
  // The shared key from Begin is copied when there is one; otherwise a key is derived for this
  // salt.
  return sharedKey_ ? *sharedKey_ : DeriveDataKey(*options_.encryption, salt);
}

void ArchiveWriter::MarkEncrypted(DataBlock& block, const Salt& salt) const {
  block.fields.flags |= kFileEncrypted;
  block.fields.salt = salt;
  block.fields.unpackVersion = options_.encryption->version;
}

Bytes ArchiveWriter::Stored(const Bytes& header) const {
  if (!options_.encryption || !options_.encryption->encryptHeaders) return header;
  return SealHeader(header, *headerKey_, headerSalt_);
}

size_t ArchiveWriter::StoredSize(size_t headerSize) const {
  // Must agree with Stored, or RoomForPart would reserve a size other than what Put writes.
  return options_.encryption && options_.encryption->encryptHeaders ? SealedHeaderSize(headerSize) : headerSize;
}

bool ArchiveWriter::StartVolume() {
  if (!sink_.BeginVolume()) return Fail(sink_.Error());
  volumeCount_++;
  volumeUsed_ = 0;
  // volumeUsed_ restarts at 0 and then counts the prefix, marker and main block written below.
  volumeHasBlocks_ = false;
  MainBlockFields main;
  main.flags = MainFlags(options_);
  if (options_.encryption) main.encryptionVersion = options_.encryption->version;
  // The prefix goes only ahead of the first volume's marker and counts toward that volume's size.
  if (volumeCount_ == 1 && !Put(options_.firstVolumePrefix)) return false;
  return Put(BuildMarker()) && Put(BuildMainBlock(main));
}

bool ArchiveWriter::EndVolume(bool last) {
  EndBlockFields end;
  if (options_.volumeSize) {
    // Volume numbers start at 0: after the first StartVolume volumeCount_ is 1 and the end block
    // records 0.
    end.volumeNumber = static_cast<uint16_t>(volumeCount_ - 1);
    if (!last) end.flags |= kEndNextVolume;
  }
  return Put(Stored(BuildEndBlock(end)));
}

bool ArchiveWriter::WriteDataBlock(const DataBlock& block) {
  uint64_t size = block.Size();
  uint64_t offset = 0;
  // A do-while, so a block with no data still writes one part: its header.
  do {
    uint64_t part = size - offset;
    if (options_.volumeSize) {
      uint64_t room = RoomForPart(block, offset);
      // A block moves to a new volume only when the current one already holds a block; in a volume
      // with only marker and main block a new volume cannot help, so that case fails below.
      if (!PartFits(room, part) && volumeHasBlocks_) {
        if (!EndVolume(false) || !StartVolume()) return false;
        room = RoomForPart(block, offset);
      }
      if (!PartFits(room, part)) {
        return Fail("the volume size " + std::to_string(options_.volumeSize) +
                    " is too small: a volume cannot hold even the start of the next block");
      }
      // With volumeSize 1000, 900 bytes used, a 40-byte header and 9 for the end block, room is
      // 51, so a 120-byte block puts 51 bytes here and the rest in the next volume.
      part = std::min(part, room);
    }
    if (!WritePart(block, offset, part)) return false;
    offset += part;
  } while (offset < size);
  return true;
}

// Packed bytes that fit into the current volume after the part's header,
// leaving room for the end block; kNoRoom when not even the header fits.
uint64_t ArchiveWriter::RoomForPart(const DataBlock& block, uint64_t offset) const {
  FileBlockFields fields = block.fields;
  fields.packedSize = block.Size() - offset;  // the largest header a part can have
  uint64_t needed = volumeUsed_ + StoredSize(BuildFileBlock(fields).size()) + StoredSize(kVolumeEndBlockSize);
  // Room of zero still fits a part with no data, by PartFits; a need above volumeSize gives
  // kNoRoom.
  return needed > options_.volumeSize ? kNoRoom : options_.volumeSize - needed;
}

bool ArchiveWriter::WritePart(const DataBlock& block, uint64_t offset, uint64_t size) {
  bool last = offset + size == block.Size();
  FileBlockFields fields = block.fields;
  fields.packedSize = size;
  if (offset > 0) fields.flags |= kFileContinuedFromPrevious;
  if (!last) fields.flags |= kFileContinuesInNext;
  // A part that goes on in the next volume is checked by its own packed bytes.
  fields.dataCrc = block.unpackedCrc;
  // A continuing part costs a second read of its bytes, since its CRC must be in the header before
  // the data goes out.
  if (!last && !CrcOfData(block, offset, size, fields.dataCrc)) return false;
  if (!Put(Stored(BuildFileBlock(fields))) || !PutData(block, offset, size)) return false;
  volumeHasBlocks_ = true;
  // After a part that does not finish the block, the volume ends with a next-volume end block and
  // a new one begins for the next part.
  return last || (EndVolume(false) && StartVolume());
}

bool ArchiveWriter::CrcOfData(const DataBlock& block, uint64_t offset, uint64_t size, uint32_t& crc) {
  // Packed bytes in memory are checked directly; a reader is read in pieces of at most
  // kStreamPiece.
  if (!block.reader) {
    crc = Crc32(block.packed->data() + offset, size);
    return true;
  }
  Bytes piece(static_cast<size_t>(std::min<uint64_t>(size, kStreamPiece)));
  uint32_t running = 0xFFFFFFFFu;
  for (uint64_t done = 0; done < size;) {
    const size_t count = static_cast<size_t>(std::min<uint64_t>(size - done, piece.size()));
    if (!(*block.reader)(offset + done, piece.data(), count)) return false;
    running = Crc32Update(running, piece.data(), count);
    done += count;
  }
  crc = ~running;
  return true;
}

bool ArchiveWriter::PutData(const DataBlock& block, uint64_t offset, uint64_t size) {
  if (!block.reader) return Put(block.packed->data() + offset, static_cast<size_t>(size));
  Bytes piece(static_cast<size_t>(std::min<uint64_t>(size, kStreamPiece)));
  for (uint64_t done = 0; done < size;) {
    const size_t count = static_cast<size_t>(std::min<uint64_t>(size - done, piece.size()));
    if (!(*block.reader)(offset + done, piece.data(), count)) return false;
    if (!Put(piece.data(), count)) return false;
    done += count;
  }
  return true;
}

bool ArchiveWriter::Put(const Bytes& bytes) { return Put(bytes.data(), bytes.size()); }

bool ArchiveWriter::Put(const uint8_t* data, size_t size) {
  if (!sink_.Write(data, size)) return Fail(sink_.Error());
  // Counts every byte of the current volume, prefix included, which RoomForPart compares with
  // volumeSize.
  volumeUsed_ += size;
  return true;
}

bool ArchiveWriter::Fail(const std::string& message) {
  // Always false, for the `return ok || Fail(...)` form; a later failure replaces the earlier
  // message.
  error_ = message;
  return false;
}

bool WriteArchiveToMemory(const ArchiveOptions& options, const std::vector<Entry>& entries,
                          std::vector<Bytes>& volumes, std::string& error) {
  // The stored method keeps data as it is, and the volumes stay in memory.
  MemoryVolumes sink;
  StoredMethod method;
  ArchiveWriter writer(sink, method, options);
  bool written = writer.Begin();
  // Stops at the first entry the writer refuses; Finish is then skipped and `volumes` is left
  // unchanged.
  for (size_t i = 0; written && i < entries.size(); i++) written = writer.Add(entries[i]);
  if (!written || !writer.Finish()) {
    error = writer.Error();
    return false;
  }
  volumes = std::move(sink.volumes);
  return true;
}

}  // namespace vnk::pack
