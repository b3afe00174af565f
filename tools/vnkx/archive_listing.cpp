#include "archive_listing.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "archive/archive_reader.h"
#include "extract/ntfs_blocks.h"
#include "extract/text_encoding.h"
#include "terminal_text.h"

namespace vnk::vnkx {

namespace {

const char* MethodName(const FileHeader& header) {
  static const char* const kLevels[] = {"store", "fastest", "fast", "normal", "good", "best"};
  if (header.method >= kMethodStored && header.method <= kMethodBest) return kLevels[header.method - kMethodStored];
  return "unknown";
}

void ShownName(const FileHeader& header, char* name) {
  if (header.wideName[0] && WideToAnsi(header.wideName, name, kNameBufferSize)) return;
  OemToAnsi(header.name, name, kNameBufferSize);
}

// An entry's line is printed once the service blocks after its file block
// have been seen: it ends with marks for the NTFS data stored there, " acl"
// for a security descriptor and " streams:N" for N named streams.
class EntryLine {
 public:
  // Takes the entry now: a split entry's record changes with the volumes.
  void Start(const FileHeader& header) {
    Print();
    char stored[kNameBufferSize];
    ShownName(header, stored);
    EscapeControlCharacters(stored, name_, sizeof name_);
    const TimeRecord& time = header.modificationTime;
    char size[24];
    if (header.IsDirectory()) {
      std::snprintf(size, sizeof size, "%s", "<folder>");
    } else {
      std::snprintf(size, sizeof size, "%" PRIu64, header.unpackedSize64);
    }
    const unsigned ratio =
        header.unpackedSize64 ? static_cast<unsigned>(header.packedSize64 * 100 / header.unpackedSize64) : 0;
    std::snprintf(fields_, sizeof fields_, "%12s %12" PRIu64 "%c %4u%% %04d-%02d-%02d %02d:%02d:%02d %08" PRIX32 " %-7s%s%s",
                  size, header.packedSize64, (header.Flags() & kFileContinuesInNext) ? '+' : ' ', ratio, time.year,
                  time.month, time.day, time.hour, time.minute, time.second, header.dataCrc, MethodName(header),
                  (header.Flags() & kFileSolid) ? " solid" : "", (header.Flags() & kFileEncrypted) ? " *" : "");
    pending_ = true;
    securityDescriptor_ = false;
    streams_ = 0;
  }

  // A service block after the entry (the first part of one split across
  // volumes counts).
  void Note(const FileHeader& service) {
    if (service.Flags() & kFileContinuedFromPrevious) return;
    if (std::strcmp(service.name, kServiceAcl) == 0) securityDescriptor_ = true;
    if (std::strcmp(service.name, kServiceStream) == 0) streams_++;
  }

  void Print() {
    if (!pending_) return;
    char streams[24] = "";
    if (streams_) std::snprintf(streams, sizeof streams, " streams:%u", streams_);
    std::printf("%s%s%s  %s\n", fields_, securityDescriptor_ ? " acl" : "", streams, name_);
    pending_ = false;
  }

 private:
  bool pending_ = false;
  char fields_[160] = {};
  char name_[EscapedSize(kNameBufferSize)] = {};
  bool securityDescriptor_ = false;
  unsigned streams_ = 0;
};

}  // namespace

bool ListArchive(const char* path, char* password) {
  ArchiveReader reader(password);
  if (!reader.OpenChecked(path, nullptr)) return false;
  std::printf("%12s %13s %5s %-19s %-8s %-7s  %s\n", "Size", "Packed", "Ratio", "Modified", "CRC", "Method", "Name");
  unsigned entries = 0;
  uint64_t totalSize = 0;
  EntryLine line;
  while (reader.IsOpen()) {
    if (reader.ReadHeader() == 0) break;
    if (reader.lastBlockType == kFileBlock && !(reader.fileHeader.Flags() & kFileContinuedFromPrevious)) {
      line.Start(reader.fileHeader);
      entries++;
      totalSize += reader.fileHeader.unpackedSize64;
    }
    if (reader.lastBlockType == kServiceBlock) line.Note(reader.serviceHeader);
    if (reader.lastBlockType == kEndBlock) {
      // A multi-volume archive goes on in the next volume.
      if (!(reader.endHeader.prefix.blockFlags & kEndNextVolume) || !reader.NextVolume(nullptr, 'L')) break;
      reader.Seek(reader.currentBlockPos, FileHandle::kBegin);
      continue;
    }
    reader.SkipToNextBlock();
  }
  line.Print();
  std::printf("%12" PRIu64 " bytes in %u entries\n", totalSize, entries);
  return true;
}

}  // namespace vnk::vnkx
