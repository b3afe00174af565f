// The open archive: one volume's file at a time, read through a read-ahead
// buffer, plus the header records of the blocks read so far. It finds the
// archive inside a self-extractor, walks its blocks and follows it across
// volumes: every move to the next volume, between blocks or in the middle of
// an item's data, happens here (SwitchVolume).
//
// Reading errors are terminating: a failed read or seek is reported with the
// file's name and ends the run, after which every call returns at once with
// nothing read.
#pragma once
#include <cstdint>

#include "crypt/aes_decryptor.h"
#include "format/block_format.h"
#include "format/self_extractor_layout.h"
#include "support/file.h"
#include "support/read_ahead_reader.h"

namespace vnk {

class Run;

// What a move to the next volume found: whether the next volume opened, and
// then what of the item being read it holds.
struct VolumeSwitch {
  bool opened = false;
  bool continuesInNextVolume = false;  // the item goes on in yet another volume
  int64_t packedSize = 0;              // the item's packed bytes in this volume
};

class ArchiveReader {
 public:
  // Encrypted headers are read with the run's password (Run::password),
  // asked for when it is still empty.
  explicit ArchiveReader(Run& run);
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  // Opens the first (or only) volume; nothing is reported when it fails.
  bool Open(const char* name, const WideChar* wideName = nullptr);
  // The same, with "Cannot open %s" when it fails.
  bool OpenReporting(const char* name, const WideChar* wideName = nullptr);
  // OpenReporting, then ProbeArchive; "The archive is either in unknown
  // format or damaged" when the file holds none, and the file is closed.
  bool OpenChecked(const char* name, const WideChar* wideName);
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }
  // The volume open now.
  const char* Name() const { return file_.Name(); }
  const WideChar* WideName() const { return file_.WideName(); }
  Run& GetRun() const { return run_; }

  // Reads the block header at the current position. Returns the number of
  // header bytes taken, or 0 when no block could be read.
  int32_t ReadHeader();
  // The next block of the archive, across volumes: at an end block that
  // announces a next volume, and where a volume ends while its last file
  // goes on, the next volume is opened and its first block read. Returns the
  // header size, or 0 at the end of the archive; MissedVolume() then tells
  // whether a next volume could not be opened.
  int32_t ReadNextBlock();
  bool MissedVolume() const { return missedVolume_; }
  // The archive ended in the middle of a block (a header cut off, or a block
  // that claimed data beyond the end of the file): it was truncated.
  bool EndedEarly() const { return endedEarly_; }
  // Counts the volumes opened after the first, so that a walk can tell that
  // the volume changed under it.
  uint32_t VolumesSwitched() const { return volumesSwitched_; }

  // Checks that the open file holds an archive (at its start, or appended to a
  // self-extracting module) and positions it at the first block after the
  // main block.
  bool ProbeArchive(bool acceptBrokenMain);
  // The first part of ProbeArchive: the marker and the main block, no
  // further block read (so no password asked for). The reader is positioned
  // at the first block after the main block.
  bool ProbeMainBlock(bool acceptBrokenMain);

  // A block may claim more data than any file can hold, so that even the
  // seek past it fails: that is the end of the archive, and the reader goes
  // to the end of the file, where ReadHeader reports the unexpected end.
  void SkipToNextBlock();
  int32_t FindBlock(uint8_t type);
  int32_t FindServiceBlock(const char* serviceName);

  // In the middle of the item being read: closes this volume and opens the
  // next one, positioned at the continuation of the item. `partCrc` is the
  // CRC of the packed bytes of this volume's part, checked against the
  // part's record.
  VolumeSwitch SwitchToNextVolume(uint32_t partCrc) { return SwitchVolume(&partCrc); }

  // Whether `fileName` is a file of this archive: the volume open now, the
  // archive's first volume `firstVolume`, or a volume that follows it (by
  // either naming scheme, as far as they exist). Compared as files, not as
  // names: another name of the same file (a hard link) is the same file.
  bool IsArchiveFile(const char* firstVolume, const char* fileName, const WideChar* wideFileName);
  void MapHostAttributes();

  // The archive file, positioned and read through the read-ahead buffer. A
  // failed read or seek is reported and ends the run (Read returns -1,
  // Seek false).
  int32_t Read(void* buffer, int32_t count);
  uint8_t ReadByte();
  bool Seek(int64_t offset, File::SeekOrigin origin);
  // The same without a report: false when the position cannot be had.
  bool TrySeek(int64_t offset, File::SeekOrigin origin) { return reader_.Seek(offset, origin); }
  int64_t Tell();
  int64_t Length();
  // The size of the volume open now, taken when it was opened.
  uint64_t VolumeSize() const { return volumeSize_; }
  uint32_t CloseCount() const { return file_.CloseCount(); }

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
  // A reader that only looks ahead for a run (a check before it) stops at a
  // missing next volume without asking for it or saying so: the run's own
  // reader does both when it gets there, so the user is asked and told once.
  bool looksAhead = false;

 private:
  bool OpenVolume(const char* name, const WideChar* wideName);
  bool FindMarker();
  bool OpenNextVolumeFile(const char* current);
  // Closes this volume and opens the next one, positioned at the next block
  // or, with `partCrc` (the CRC of the packed bytes of the split item's part
  // in this volume, checked against its record), at the continuation of the
  // item being read.
  VolumeSwitch SwitchVolume(const uint32_t* partCrc);
  // Ends the run with Fatal when the file is not an archive.
  bool RequireArchive(bool acceptBrokenMain);
  void PreScanServiceBlocks();
  bool ReadEncryptionSalt();
  bool ParseFileHeader(class HeaderBuffer& header, FileHeader& record, bool isFileBlock);
  void ReportCorruptHeader(const char* entryName);
  int32_t RejectHeader(bool decrypted);
  bool IsExcusedEndBlockMismatch();

  Run& run_;
  File file_;
  ReadAheadReader reader_{file_};
  uint64_t volumeSize_ = 0;
  // Whether the last file read goes on in the next volume.
  bool fileContinues_ = false;
  bool missedVolume_ = false;
  bool endedEarly_ = false;
  uint32_t volumesSwitched_ = 0;
  uint8_t headerSalt_[8] = {};
  AesDecryptor headerDecryptor_;
};

// Remembers a reader's position and goes back to it when it goes away, unless
// the reader's file was closed or switched in between.
class SavedPosition {
 public:
  explicit SavedPosition(ArchiveReader& reader)
      : reader_(reader), position_(reader.Tell()), closeCount_(reader.CloseCount()) {}
  ~SavedPosition() {
    if (reader_.CloseCount() == closeCount_ && position_ >= 0) reader_.Seek(position_, File::kBegin);
  }
  SavedPosition(const SavedPosition&) = delete;
  SavedPosition& operator=(const SavedPosition&) = delete;

 private:
  ArchiveReader& reader_;
  int64_t position_;
  uint32_t closeCount_;
};

// When the file `name` is a later volume of a multi-volume archive whose
// first volume is there, that first volume's name (1,024 bytes) goes to
// `first`: a candidate counts only when following its volume names by
// either scheme leads to this very file. False when `name` is a first
// volume itself, or no first volume was found.
bool FindFirstVolume(const char* name, char* first);

}  // namespace vnk
