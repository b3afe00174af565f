// Opening an archive (also inside a self-extracting module), checking its main
// block, walking its blocks and reading service-block data.
#include "archive/archive_reader.h"

#include <cstring>
#include <new>

#include "support/error_reporter.h"
#include "support/memory.h"
#include "support/message_log.h"
#include "support/message_text.h"
#include "support/run_state.h"
#include "unpack/lz_decoder.h"
#include "unpack/unpack_io.h"

namespace vnk {

// Block headers and the data of small entries are read through a buffer:
// an archive of many small entries then costs a read call per 64 KiB, not
// several per entry.
ArchiveReader::ArchiveReader() { EnableReadAhead(); }

ArchiveReader::~ArchiveReader() { delete subDataIO_; }

// Searches the first 512 KiB after the first 7 bytes for the marker: a
// self-extractor is a module followed by the archive. The first occurrence
// wins, so a second archive appended after the first is never read.
bool ArchiveReader::FindMarker() {
  uint8_t* buffer = static_cast<uint8_t*>(AllocateOrDie(kSfxSearchBufferSize));
  const int64_t start = Tell();
  const int32_t read = Read(buffer, kSfxSearchReadSize);
  bool found = false;
  for (int32_t i = 0; i + kMarkerSize <= read; i++) {
    if (buffer[i] == 'V' && IsArchiveMarker(buffer + i)) {
      sfxOffset = static_cast<uint32_t>(start + i);
      Seek(sfxOffset + kMarkerSize, kBegin);
      found = true;
      break;
    }
  }
  FreeMemory(buffer);
  return found;
}

bool ArchiveReader::ProbeArchive(bool acceptBrokenMain) {
  if (!ProbeMainBlock(acceptBrokenMain)) return false;
  PreScanServiceBlocks();
  return true;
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
    LogError(LoadMessageText(kTextArchiveHeaderCorrupt));
    if (!acceptBrokenMain) return false;
  }
  const uint16_t flags = mainHeader.prefix.blockFlags;
  solid = flags & kMainSolid;
  hasComment = flags & kMainOldComment;
  encryptedHeaders = flags & kMainEncryptedHeaders;
  if (mainHeader.encryptionVersion > 36) {
    SetExitCode(ExitCode::Warning);
    return false;
  }
  return true;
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

bool ArchiveReader::OpenChecked(const char* fileName, const WideChar* wideFileName) {
  if (!OpenReporting(fileName, wideFileName)) return false;
  if (ProbeArchive(false)) return true;
  LogError(LoadMessageText(kTextUnknownFormat));
  Close();
  return false;
}

bool ArchiveReader::RequireArchive(bool acceptBrokenMain) {
  if (ProbeArchive(acceptBrokenMain)) return true;
  LogError(LoadMessageText(kTextUnknownFormat));
  Terminate(ExitCode::Fatal);
}

int32_t ArchiveReader::FindBlock(uint8_t type) {
  for (uint32_t count = 1;; count++) {
    const int32_t size = ReadHeader();
    if (size == 0) return 0;
    if (type != kEndBlock && blockPrefix.blockType == kEndBlock) return 0;
    // Long walks over many blocks stay cancellable.
    if (count % 128 == 0) CheckUserBreak();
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
  if (TrySeek(nextBlockPos, kBegin)) return;
  if (nextBlockPos > Length()) {
    Seek(0, kEnd);
  } else if (reportErrors) {
    ReportSeekError(name);
  }
}

void ArchiveReader::MapHostAttributes() {
  // Called again for the same record after a volume change: the mode is
  // taken only from attributes that have not been replaced yet.
  if (fileHeader.hostSystem == kHostUnix && !fileHeader.unixMode) fileHeader.unixMode = fileHeader.attributes;
  if (fileHeader.hostSystem >= kHostFirstForeign) fileHeader.attributes = fileHeader.IsDirectory() ? 0x10 : 0x20;
}

ServiceDataStatus ArchiveReader::ReadServiceData(GrowBuffer<uint8_t>* data, FileHandle* file) {
  const FileHeader& header = serviceHeader;
  // These texts have no built-in wording: nothing shows unless a replacement
  // text supplies one.
  constexpr unsigned kTextServiceHeaderCorrupt = 1135;
  constexpr unsigned kTextServiceMethodUnknown = 1136;
  constexpr unsigned kTextServiceDataCorrupt = 1137;
  if (computedHeaderCrc != header.prefix.headerCrc) {
    LogError(LoadMessageText(kTextServiceHeaderCorrupt));
    SetExitCode(ExitCode::BadCrc);
    return ServiceDataStatus::HeaderCorrupt;
  }
  if (header.method < kMethodStored || header.method > kMethodBest || header.unpackVersion > 36) {
    LogError(LoadMessageText(kTextServiceMethodUnknown));
    return ServiceDataStatus::UnknownMethod;
  }
  if (header.packedSize == 0 && !(header.Flags() & kFileContinuesInNext)) return ServiceDataStatus::Loaded;

  if (!subDataIO_) {
    subDataIO_ = new (std::nothrow) UnpackIO;
    if (!subDataIO_) ReportMemoryError();
  }
  UnpackIO& io = *subDataIO_;
  io.Reset();
  if (data && !file) {
    // The array holds what the data really unpacks to, at most the size the
    // header claims: a header claiming more than its data holds leaves no
    // uninitialised tail, and a claim of gigabytes costs nothing until that
    // much data is there. Lengths stay below 2 GiB, so no caller's 32-bit
    // count turns negative.
    constexpr uint32_t kMostServiceData = 0x7FFFFFFE;
    io.SetMemoryOutput(data, header.unpackedSize < kMostServiceData ? header.unpackedSize : kMostServiceData);
  }
  io.discardOutput = !data && !file;
  if (header.Flags() & kFileEncrypted) {
    if (!gRunState.password[0]) return ServiceDataStatus::NoPassword;
    io.SetDecryption(header.unpackVersion, gRunState.password, (header.Flags() & kFileSalt) ? header.salt : nullptr,
                     header.unpackVersion >= 36);
  }
  io.packedLeft = header.packedSize;
  io.progressOn = false;
  io.AttachFiles(this, file);
  io.continuesInNextVolume = header.Flags() & kFileContinuesInNext;
  io.subHeader = &header;
  if (header.method == kMethodStored) {
    io.CopyStored(header.unpackedSize);
  } else {
    // The decoder object is over 100 KiB with its tables: on the heap, not
    // on the stack of whatever thread reads the archive.
    LzDecoder* decoder = new (AllocateOrDie(sizeof(LzDecoder))) LzDecoder(io);
    decoder->StartUp();
    decoder->targetSize = header.unpackedSize;
    decoder->Decode(header.unpackVersion, false);
    decoder->~LzDecoder();
    FreeMemory(decoder);
  }
  if (header.dataCrc != ~io.outputCrc) {
    LogError(LoadMessageText(kTextServiceDataCorrupt), header.name);
    SetExitCode(ExitCode::BadCrc);
    if (data) data->SetSize(0);
    return ServiceDataStatus::DataCorrupt;
  }
  return ServiceDataStatus::Loaded;
}

}  // namespace vnk
