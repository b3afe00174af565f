// The open archive: a file (one volume at a time) plus the header records of
// the blocks read so far. It finds the archive inside a self-extractor, walks
// its blocks, follows it across volumes and reads service-block data.
#pragma once
#include <cstdint>

#include "crypt/aes_decryptor.h"
#include "format/block_format.h"
#include "support/file_handle.h"
#include "support/grow_buffer.h"
#include "unpack/unpack_io.h"

namespace vnk {

// What LoadServiceData found: the data read, or why not. A damaged header
// or damaged data has stored BadCrc.
enum class ServiceDataStatus { Loaded, HeaderCorrupt, UnknownMethod, NoPassword, DataCorrupt };

// The marker must lie wholly within the first 524,279 bytes of the file: the
// search reads one block of 512 KiB less 16 bytes after the first 7 bytes.
constexpr int32_t kSfxSearchBufferSize = 0x80000;
constexpr int32_t kSfxSearchReadSize = kSfxSearchBufferSize - 16;

class ArchiveReader : public FileHandle, public PackedSource {
 public:
  // Encrypted headers and service data are read with the run's password
  // (gRunState.password), asked for when it is still empty.
  ArchiveReader();
  ~ArchiveReader() override;

  // Reads the block header at the current position. Returns the number of
  // header bytes taken, or 0 when no block could be read.
  int32_t ReadHeader();

  // Checks that the open file holds an archive (at its start, or appended to a
  // self-extracting module) and positions it at the first block after the
  // main block.
  bool ProbeArchive(bool acceptBrokenMain);
  // The first part of ProbeArchive: the marker and the main block, no
  // further block read (so no password asked for). The reader is positioned
  // at the first block after the main block.
  bool ProbeMainBlock(bool acceptBrokenMain);
  bool OpenChecked(const char* name, const WideChar* wideName);
  // Terminates with Fatal when the file is not an archive.
  bool RequireArchive(bool acceptBrokenMain);

  // A block may claim more data than any file can hold, so that even the
  // seek past it fails: that is the end of the archive, and the reader goes
  // to the end of the file, where ReadHeader reports the unexpected end.
  void SkipToNextBlock();
  int32_t FindBlock(uint8_t type);
  int32_t FindServiceBlock(const char* serviceName);

  // Closes this volume and opens the next one, positioned at the next block
  // or at the continuation of the item being read; says what it found.
  VolumeSwitch NextVolume() { return SwitchVolume(nullptr); }

  // The packed bytes of the item being read, for its data path.
  bool IsSourceOpen() const override { return IsOpen(); }
  int32_t ReadSource(uint8_t* buffer, int32_t count) override { return Read(buffer, count); }
  const FileHeader& CurrentFileHeader() const override { return fileHeader; }
  int64_t CurrentBlockPosition() const override { return currentBlockPos; }
  VolumeSwitch SwitchToNextVolume(uint32_t partCrc) override { return SwitchVolume(&partCrc); }
  // Whether `fileName` is a file of this archive: the volume open now, the
  // archive's first volume `firstVolume`, or a volume that follows it (by
  // either naming scheme, as far as they exist). Compared as files, not as
  // names: another name of the same file (a hard link) is the same file.
  bool IsArchiveFile(const char* firstVolume, const char* fileName, const WideChar* wideFileName);
  void MapHostAttributes();

  // Reads the data of the service block just read into `data`, or into
  // `file` when one is given; with neither, the data is decoded and checked
  // but kept nowhere. True when read and its CRC matched.
  bool LoadServiceData(GrowBuffer<uint8_t>* data, FileHandle* file) {
    return ReadServiceData(data, file) == ServiceDataStatus::Loaded;
  }
  // The same, telling why the data was not read.
  ServiceDataStatus ReadServiceData(GrowBuffer<uint8_t>* data, FileHandle* file);


  BlockHeader blockPrefix;
  MainHeader mainHeader;
  FileHeader fileHeader;
  FileHeader serviceHeader;
  EndHeader endHeader;
  uint32_t lastBlockType = 0;
  int64_t currentBlockPos = 0;
  int64_t nextBlockPos = 0;
  uint16_t computedHeaderCrc = 0;
  bool brokenHeader = false;
  bool encryptedHeaders = false;
  bool solid = false;
  bool hasComment = false;
  uint32_t sfxOffset = 0;

 private:
  bool FindMarker();
  bool OpenNextVolumeFile();
  // `partCrc`: the CRC of the packed bytes of the split item's part in this
  // volume, checked against its record; null between blocks.
  VolumeSwitch SwitchVolume(const uint32_t* partCrc);
  void PreScanServiceBlocks();
  bool ReadEncryptionSalt();
  void ParseFileHeader(class HeaderBuffer& header, FileHeader& record, bool isFileBlock);
  void ReportCorruptHeader(const char* entryName);
  int32_t RejectHeader(bool decrypted);
  bool IsExcusedEndBlockMismatch();

  uint8_t headerSalt_[8] = {};
  AesDecryptor headerDecryptor_;
  UnpackIO* subDataIO_ = nullptr;
};

// Remembers a reader's position and goes back to it when it goes away, unless
// the reader's file was closed or switched in between.
class SavedPosition {
 public:
  explicit SavedPosition(FileHandle& file) : file_(file), position_(file.Tell()), closeCount_(file.closeCount) {}
  ~SavedPosition() {
    if (file_.closeCount == closeCount_) file_.Seek(position_, FileHandle::FileHandle::kBegin);
  }
  SavedPosition(const SavedPosition&) = delete;
  SavedPosition& operator=(const SavedPosition&) = delete;

 private:
  FileHandle& file_;
  int64_t position_;
  uint32_t closeCount_;
};

}  // namespace vnk
