// Opening an archive (also inside a self-extracting module), checking its main
// block, walking its blocks and reading its file.
#include "archive/archive_reader.h"

#include <cstring>

#include "support/error_reporter.h"
#include "support/file_access.h"
#include "support/memory.h"
#include "support/message_log.h"
#include "support/message_text.h"
#include "support/run.h"

namespace vnk {

ArchiveReader::ArchiveReader(Run& run) : run_(run), file_(run.files) {}

bool ArchiveReader::OpenVolume(const char* name, const WideChar* wideName) {
  reader_.Forget();
  if (!file_.Open(name, wideName)) return false;
  const int64_t length = file_.Length();
  volumeSize_ = length > 0 ? static_cast<uint64_t>(length) : 0;
  return true;
}

bool ArchiveReader::Open(const char* name, const WideChar* wideName) {
  missedVolume_ = false;
  fileContinues_ = false;
  return OpenVolume(name, wideName);
}

bool ArchiveReader::OpenReporting(const char* name, const WideChar* wideName) {
  if (Open(name, wideName)) return true;
  ReportOpenError(run_, file_.Name());
  return false;
}

bool ArchiveReader::OpenChecked(const char* name, const WideChar* wideName) {
  if (!OpenReporting(name, wideName)) return false;
  if (ProbeArchive(false)) return true;
  LogError(run_, run_.Text(kTextUnknownFormat));
  Close();
  return false;
}

void ArchiveReader::Close() {
  reader_.Forget();
  file_.Close();
}

int32_t ArchiveReader::Read(void* buffer, int32_t count) {
  if (run_.Ended()) return -1;
  const int32_t read = reader_.Read(buffer, count);
  if (read < 0) ReportReadError(run_, file_.Name());
  return read;
}

uint8_t ArchiveReader::ReadByte() {
  uint8_t byte = 0;
  Read(&byte, 1);
  return byte;
}

bool ArchiveReader::Seek(int64_t offset, File::SeekOrigin origin) {
  if (run_.Ended()) return false;
  return reader_.Seek(offset, origin) || ReportSeekError(run_, file_.Name());
}

int64_t ArchiveReader::Tell() {
  const int64_t position = reader_.Tell();
  if (position < 0 && !run_.Ended()) ReportSeekError(run_, file_.Name());
  return position;
}

int64_t ArchiveReader::Length() {
  const int64_t length = reader_.Length();
  if (length < 0 && !run_.Ended()) ReportSeekError(run_, file_.Name());
  return length;
}

// Searches the first 512 KiB after the first 7 bytes for the marker: a
// self-extractor is a module followed by the archive. The first occurrence
// wins, so a second archive appended after the first is never read.
bool ArchiveReader::FindMarker() {
  uint8_t* buffer = static_cast<uint8_t*>(AllocateMemory(kSfxSearchBufferSize));
  if (!buffer) return ReportMemoryError(run_);
  const int64_t start = Tell();
  const int32_t read = Read(buffer, kSfxSearchReadSize);
  bool found = false;
  for (int32_t i = 0; i + kMarkerSize <= read; i++) {
    if (buffer[i] == 'V' && IsArchiveMarker(buffer + i)) {
      sfxOffset = static_cast<uint32_t>(start + i);
      found = Seek(sfxOffset + kMarkerSize, File::kBegin);
      break;
    }
  }
  FreeMemory(buffer);
  return found;
}

bool ArchiveReader::ProbeArchive(bool acceptBrokenMain) {
  if (!ProbeMainBlock(acceptBrokenMain)) return false;
  PreScanServiceBlocks();
  return !run_.Ended();
}

bool ArchiveReader::ProbeMainBlock(bool acceptBrokenMain) {
  encryptedHeaders = false;
  uint8_t marker[kMarkerSize];
  if (Read(marker, kMarkerSize) < kMarkerSize) return false;
  sfxOffset = 0;
  if (!IsArchiveMarker(marker) && !FindMarker()) return false;

  // A marker without a readable main block after it is no archive.
  if (ReadHeader() == 0 || lastBlockType != kMainBlock) return false;
  SkipToNextBlock();
  if (computedHeaderCrc != mainHeader.prefix.headerCrc) {
    LogError(run_, run_.Text(kTextArchiveHeaderCorrupt));
    if (!acceptBrokenMain) return false;
  }
  const uint16_t flags = mainHeader.prefix.blockFlags;
  solid = flags & kMainSolid;
  hasComment = flags & kMainOldComment;
  encryptedHeaders = flags & kMainEncryptedHeaders;
  if (mainHeader.encryptionVersion > kVersionPlainSha1) {
    run_.SetExitCode(ExitCode::Warning);
    return false;
  }
  return !run_.Ended();
}

// Service blocks before the first file block: a comment there counts even
// without the main block's comment flag. With encrypted headers this is where
// the password is first asked for.
void ArchiveReader::PreScanServiceBlocks() {
  SavedPosition saved(*this);
  const int64_t keptCurrent = currentBlockPos;
  const int64_t keptNext = nextBlockPos;
  while (ReadHeader() != 0 && blockPrefix.blockType == kServiceBlock) {
    if (std::strcmp(serviceHeader.name, "CMT") == 0) hasComment = true;
    SkipToNextBlock();
  }
  currentBlockPos = keptCurrent;
  nextBlockPos = keptNext;
}

bool ArchiveReader::RequireArchive(bool acceptBrokenMain) {
  if (ProbeArchive(acceptBrokenMain)) return true;
  if (run_.Ended()) return false;
  LogError(run_, run_.Text(kTextUnknownFormat));
  return run_.End(ExitCode::Fatal);
}

int32_t ArchiveReader::FindBlock(uint8_t type) {
  for (uint32_t count = 1;; count++) {
    const int32_t size = ReadHeader();
    if (size == 0) return 0;
    if (type != kEndBlock && blockPrefix.blockType == kEndBlock) return 0;
    // Long walks over many blocks stay cancellable.
    if (count % 128 == 0 && !run_.CheckUserBreak()) return 0;
    if (blockPrefix.blockType == type) return size;
    SkipToNextBlock();
  }
}

int32_t ArchiveReader::FindServiceBlock(const char* serviceName) {
  for (;;) {
    const int32_t size = ReadHeader();
    if (size == 0 || blockPrefix.blockType == kEndBlock) return 0;
    if (blockPrefix.blockType == kServiceBlock && std::strcmp(serviceHeader.name, serviceName) == 0) return size;
    SkipToNextBlock();
  }
}

void ArchiveReader::SkipToNextBlock() {
  if (run_.Ended() || TrySeek(nextBlockPos, File::kBegin)) return;
  const int64_t length = Length();
  if (length >= 0 && nextBlockPos > length) {
    Seek(0, File::kEnd);
  } else {
    ReportSeekError(run_, file_.Name());
  }
}

int32_t ArchiveReader::ReadNextBlock() {
  missedVolume_ = false;
  const int32_t size = ReadHeader();
  const bool volumeEndsInFile = size <= 0 && fileContinues_;
  const bool endAnnouncesNext =
      size > 0 && lastBlockType == kEndBlock && (endHeader.prefix.blockFlags & kEndNextVolume);
  if (run_.Ended() || !(volumeEndsInFile || endAnnouncesNext)) return size;
  if (!SwitchVolume(nullptr).opened) {
    missedVolume_ = !run_.Ended();
    return 0;
  }
  if (volumeEndsInFile) {
    // The last file goes on here: the walk takes the block the switch found
    // (its continuation, or the end block it met first).
    return lastBlockType != 0 ? blockPrefix.headerSize : 0;
  }
  // The next volume's first block, read afresh.
  if (!Seek(currentBlockPos, File::kBegin)) return 0;
  return ReadHeader();
}

void ArchiveReader::MapHostAttributes() {
  // Called again for the same record after a volume change: the mode is
  // taken only from attributes that have not been replaced yet.
  if (fileHeader.hostSystem == kHostUnix && !fileHeader.unixMode) fileHeader.unixMode = fileHeader.attributes;
  if (fileHeader.hostSystem >= kHostFirstForeign) fileHeader.attributes = fileHeader.IsDirectory() ? 0x10 : 0x20;
}

}  // namespace vnk
