#include "archive_listing.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "archive/archive_comment.h"
#include "archive/archive_reader.h"
#include "archive_checks.h"
#include "crypt/aes_decryptor.h"
#include "crypt/crc32.h"
#include "extract/extraction_driver.h"
#include "extract/ntfs_blocks.h"
#include "extract/symbolic_links.h"
#include "support/error_reporter.h"
#include "support/run.h"
#include "terminal_text.h"
#include "terminal_ui.h"

namespace vnk::vnkx {

namespace {

// The first `count` bytes of an entry's packed data, decrypted when the
// password is known (`bytes` has room for `count` rounded up to whole AES
// blocks); false when they cannot be had. The reader stays where it was.
bool ReadPackedStart(ArchiveReader& reader, const FileHeader& header, uint8_t* bytes, size_t count) {
  Run& run = reader.GetRun();
  const char* password = run.password;
  if (header.packedSize64 == 0 || (header.Flags() & kFileContinuedFromPrevious)) return false;
  const bool encrypted = header.Flags() & kFileEncrypted;
  if (encrypted && !password[0]) return false;
  const size_t wanted = encrypted ? (count + 15) / 16 * 16 : count;
  if (wanted > header.packedSize64) return false;
  SavedPosition saved(reader);
  if (reader.Read(bytes, static_cast<int32_t>(wanted)) != static_cast<int32_t>(wanted)) return false;
  if (encrypted) {
    AesDecryptor decryptor;
    decryptor.SetKey(run.Keys(), password, (header.Flags() & kFileSalt) ? header.salt : nullptr,
                     DerivesKeysPlainly(header.unpackVersion));
    decryptor.Decrypt(bytes, static_cast<int32_t>(wanted));
  }
  return true;
}

// What a symbolic link entry points to, shown after its name as ls -l
// shows it: read when its data is stored whole in this volume (vnkpack
// stores every target that does not pack smaller, which a path seldom
// does) and can be decrypted, and only when it matches its CRC; otherwise
// empty, and the entry is only marked.
std::string LinkTarget(ArchiveReader& reader, const FileHeader& header) {
  const uint64_t size = header.unpackedSize64;
  if (!IsUnixSymbolicLink(header) || header.method != kMethodStored || size == 0 || size > kMaxLinkTarget ||
      (header.Flags() & kFileContinuesInNext)) {
    return "";
  }
  uint8_t bytes[kMaxLinkTarget + 16];
  if (!ReadPackedStart(reader, header, bytes, size) || Crc32(bytes, size) != header.dataCrc) return "";
  return std::string(reinterpret_cast<const char*>(bytes), size);
}

// The method as written: the level of an LZ entry, "ppm" for an entry coded
// with the PPM model (its stream starts with a PPM block, whose first bit
// is set), which the method byte alone does not tell apart from "best".
std::string MethodName(ArchiveReader& reader, const FileHeader& header) {
  static const char* const kLevels[] = {"store", "fastest", "fast", "normal", "good", "best"};
  if (header.method < kMethodStored || header.method > kMethodBest) return "unknown";
  if (header.method == kMethodStored || header.IsDirectory()) return kLevels[header.method - kMethodStored];
  uint8_t first[16];
  if (ReadPackedStart(reader, header, first, 1) && (first[0] & 0x80)) return "ppm";
  return kLevels[header.method - kMethodStored];
}

unsigned Ratio(uint64_t packed, uint64_t size) {
  return size ? static_cast<unsigned>(packed * 100 / size) : 0;
}

std::string Entries(uint64_t count) { return std::to_string(count) + (count == 1 ? " entry" : " entries"); }

// An entry's line is printed once the service blocks after its file block
// have been seen: it ends with marks for the NTFS data stored there, " acl"
// for a security descriptor and " streams:N" for N named streams. A
// symbolic link is marked " link" and its name followed by " -> TARGET"
// when the target can be read.
class EntryLine {
 public:
  // Takes the entry now: a split entry's record changes with the volumes.
  void Start(const FileHeader& header, const char* name, const std::string& method, const std::string& linkTarget) {
    Print();
    name_ = EscapedText(name);
    if (!linkTarget.empty()) name_ += " -> " + EscapedText(linkTarget);
    const TimeRecord& time = header.modificationTime;
    char size[24];
    if (header.IsDirectory()) {
      std::snprintf(size, sizeof size, "%s", "<folder>");
    } else {
      std::snprintf(size, sizeof size, "%" PRIu64, header.unpackedSize64);
    }
    const char* link = IsUnixSymbolicLink(header) ? " link" : "";
    std::snprintf(fields_, sizeof fields_, "%12s %12" PRIu64 "%c %4u%% %04d-%02d-%02d %02d:%02d:%02d %08" PRIX32 " %-7s%s%s%s",
                  size, header.packedSize64, (header.Flags() & kFileContinuesInNext) ? '+' : ' ',
                  Ratio(header.packedSize64, header.unpackedSize64), time.year, time.month, time.day, time.hour,
                  time.minute, time.second, header.dataCrc, method.c_str(),
                  (header.Flags() & kFileSolid) ? " solid" : "", (header.Flags() & kFileEncrypted) ? " *" : "", link);
    pending_ = true;
    securityDescriptor_ = false;
    streams_ = 0;
  }

  // A service block after the entry (the first part of one split across
  // volumes counts).
  void Note(const FileHeader& service) {
    if (!pending_ || (service.Flags() & kFileContinuedFromPrevious)) return;
    if (std::strcmp(service.name, kServiceAcl) == 0) securityDescriptor_ = true;
    if (std::strcmp(service.name, kServiceStream) == 0) streams_++;
  }

  void Print() {
    if (!pending_) return;
    char streams[24] = "";
    if (streams_) std::snprintf(streams, sizeof streams, " streams:%u", streams_);
    std::printf("%s%s%s  %s\n", fields_, securityDescriptor_ ? " acl" : "", streams, name_.c_str());
    pending_ = false;
  }

  // An entry that is not listed: the service blocks after it are not its.
  void Skip() {
    Print();
    pending_ = false;
  }

 private:
  bool pending_ = false;
  char fields_[192] = {};
  std::string name_;
  bool securityDescriptor_ = false;
  unsigned streams_ = 0;
};

// The comment, line by line, with control characters written out.
void ShowComment(const char* text) {
  for (const char* line = text; *line;) {
    const char* end = std::strpbrk(line, "\r\n");
    const std::string part(line, end ? static_cast<size_t>(end - line) : std::strlen(line));
    char shown[EscapedSize(4096)];
    EscapeControlCharacters(part.substr(0, 4096).c_str(), shown, sizeof shown);
    std::printf("%s\n", shown);
    if (!end) break;
    line = end + (end[0] == '\r' && end[1] == '\n' ? 2 : 1);
  }
}

// The comment of the archive as 8-bit text; false without one.
bool ReadCommentText(Run& run, const char* path, std::string& text) {
  ArchiveReader reader(run);
  GrowBuffer<uint8_t> comment;
  if (!reader.OpenChecked(path, nullptr) || !LoadComment(reader, comment)) return false;
  text.assign(reinterpret_cast<const char*>(comment.Data()), comment.Size());
  return true;
}

}  // namespace

int PrintComment(Run& run, const char* path) {
  std::string text;
  if (ReadCommentText(run, path, text)) ShowComment(text.c_str());
  return static_cast<int>(run.Result());
}

bool ListArchive(Run& run, const char* path, ExtractionSettings& settings, bool withComment) {
  if (withComment) {
    std::string comment;
    if (ReadCommentText(run, path, comment)) {
      std::printf("Comment:\n");
      ShowComment(comment.c_str());
      std::printf("\n");
    }
  }
  ArchiveReader reader(run);
  if (!reader.OpenChecked(path, nullptr)) return false;
  std::printf("%12s %13s %5s %-19s %-8s %-7s  %s\n", "Size", "Packed", "Ratio", "Modified", "CRC", "Method", "Name");
  uint64_t entries = 0;
  uint64_t totalSize = 0;
  uint64_t totalPacked = 0;
  EntryLine line;
  // A volume change says "Extracting from": not a line of the listing.
  gTerminalOptions.holdInformation = true;
  WalkArchive(reader, [&] {
    FileHeader& header = reader.fileHeader;
    if (reader.lastBlockType == kServiceBlock) line.Note(reader.serviceHeader);
    if (reader.lastBlockType != kFileBlock) return true;
    // Every part's packed bytes count; the entry is listed at its first part.
    NarrowNameToAnsi(header);
    char name[kNameBufferSize];
    ShownEntryName(header, name);
    bool exact;
    if (!SelectEntry(settings, header, name, &exact)) {
      line.Skip();
      return true;
    }
    totalPacked += header.packedSize64;
    if (header.Flags() & kFileContinuedFromPrevious) return true;
    // The Unix mode (a link's file type) as extraction takes it.
    reader.MapHostAttributes();
    line.Start(header, name, MethodName(reader, header), LinkTarget(reader, header));
    entries++;
    totalSize += header.unpackedSize64;
    return true;
  });
  gTerminalOptions.holdInformation = false;
  line.Print();
  std::printf("%12" PRIu64 " %12" PRIu64 "  %4u%%  %s\n", totalSize, totalPacked, Ratio(totalPacked, totalSize),
              Entries(entries).c_str());
  return true;
}

}  // namespace vnk::vnkx
