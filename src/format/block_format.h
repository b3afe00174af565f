// The VNK block format: a 7-byte marker, then blocks that each start with the
// same 7-byte prefix. All fields are little-endian. This header holds the
// block types, their flags, the methods and the records the reader parses
// headers into; the reader and the writer both take them from here.
#pragma once
#include <cstdint>

#include "base/strings.h"
#include "format/versions.h"
#include "support/grow_buffer.h"
#include "support/time_record.h"

namespace vnk {

// "Vnk!" 0x1A 0x07 0x00. The reader compares byte by byte against constants
// rather than keeping a copy of the marker in its data, so the module's own
// bytes never contain a marker that the self-extractor search could find.
constexpr int kMarkerSize = 7;
constexpr bool IsArchiveMarker(const uint8_t* b) {
  return b[0] == 'V' && b[1] == 'n' && b[2] == 'k' && b[3] == '!' && b[4] == 0x1A && b[5] == 0x07 && b[6] == 0x00;
}

constexpr int kBlockPrefixSize = 7;
// A header's check value covers it from this offset (after the value itself).
constexpr int kHeaderCheckStart = 2;
// A file or service block's fields up to its name: the prefix, sizes, host,
// CRC, time, versions, name size and attributes.
constexpr int kFileFixedFieldsSize = 32;
constexpr int kMainHeaderSize = 13;
// With encrypted headers, blocks from here on (counted from the marker) are encrypted.
constexpr int kFirstEncryptedBlockOffset = kMarkerSize + kMainHeaderSize;

enum BlockType : uint8_t {
  kMainBlock = 0x73,
  kFileBlock = 0x74,
  kOldCommentBlock = 0x75,
  kOldAuthenticityBlock = 0x76,
  kOldSignatureBlock = 0x79,
  kServiceBlock = 0x7A,
  kEndBlock = 0x7B,
};

// Main block flags.
enum : uint16_t {
  kMainVolume = 0x0001,
  kMainOldComment = 0x0002,
  kMainSolid = 0x0008,
  kMainNewVolumeNames = 0x0010,
  kMainEncryptedHeaders = 0x0080,
  kMainHasEncryptionVersion = 0x0200,
};

// File and service block flags.
enum : uint16_t {
  kFileContinuedFromPrevious = 0x0001,
  kFileContinuesInNext = 0x0002,
  kFileEncrypted = 0x0004,
  kFileExtraBytes = 0x0008,  // unparsed bytes follow; the header CRC covers only the parsed fields
  kFileSolid = 0x0010,
  kFileDirectoryMask = 0x00E0,
  kFileLargeSizes = 0x0100,
  kFileUnicodeName = 0x0200,
  kFileSalt = 0x0400,
  kFileVersionedName = 0x0800,
  kFileExtendedTime = 0x1000,
};

// Unknown blocks: a 4-byte size of data that follows the header.
constexpr uint16_t kBlockHasData = 0x8000;

// End block flags.
enum : uint16_t {
  kEndNextVolume = 0x0001,
  kEndHasDataCrc = 0x0002,
  kEndZeroPaddedCrc = 0x0004,  // a CRC mismatch under header encryption may be excused
  kEndHasVolumeNumber = 0x0008,
};

struct BlockHeader {
  uint16_t headerCrc = 0;
  uint8_t blockType = 0;
  uint16_t blockFlags = 0;
  uint16_t headerSize = 0;
};

struct MainHeader {
  BlockHeader prefix{0, kMainBlock, 0, kMainHeaderSize};
  uint16_t mainReserved1 = 0;
  uint32_t mainReserved2 = 0;
  uint8_t encryptionVersion = 0;
};

// One record serves file blocks and service blocks.
struct FileHeader {
  BlockHeader prefix;
  uint32_t packedSize = 0;
  uint32_t unpackedSize = 0;
  uint8_t hostSystem = 0;
  uint32_t dataCrc = 0;
  uint32_t modTimeDos = 0;
  uint8_t unpackVersion = 0;
  uint8_t method = 0;
  uint16_t nameSize = 0;
  uint32_t attributes = 0;
  uint32_t packedSizeHigh = 0;
  uint32_t unpackedSizeHigh = 0;
  uint64_t packedSize64 = 0;
  uint64_t unpackedSize64 = 0;
  char name[kNameBufferSize] = {};          // OEM code page
  WideChar wideName[kNameBufferSize] = {};  // empty without a Unicode name
  uint8_t salt[8] = {};
  TimeRecord modificationTime;
  TimeRecord creationTime;
  TimeRecord accessTime;
  GrowBuffer<uint8_t> subData;  // service blocks: e.g. a stream's name
  // An entry archived on Unix: its attributes as stored, the Unix mode (file
  // type and permission bits), kept when MapHostAttributes replaces them;
  // 0 for every other entry.
  uint32_t unixMode = 0;

  uint16_t Flags() const { return prefix.blockFlags; }
  bool IsDirectory() const { return (prefix.blockFlags & kFileDirectoryMask) == kFileDirectoryMask; }
};

struct EndHeader {
  BlockHeader prefix;
  uint32_t archiveDataCrc = 0;
  uint16_t volumeNumber = 0;
};

// Of a name field the reader takes at most this many bytes, and of a name at
// most this many UTF-16 units (its buffers hold 1,024 with the terminator);
// the writer stores no longer name.
constexpr int32_t kMaxNameFieldSize = 4095;
constexpr size_t kMaxNameUnits = kNameBufferSize - 1;

// The values of hostSystem that the reader distinguishes. Attributes of
// Windows entries are restored as they are; those of the others are replaced
// by plain file or folder attributes.
constexpr uint8_t kHostWindows = 2;
constexpr uint8_t kHostFirstForeign = 3;  // 3 and above: attributes replaced at extraction
constexpr uint8_t kHostUnix = 3;          // attributes: the Unix mode
constexpr uint8_t kHostFirstUnknown = 6;  // 6 and above: attributes replaced while reading

// The file type in a Unix mode, and the types an entry can have. A symbolic
// link's data is the path it points to.
constexpr uint32_t kUnixTypeMask = 0170000;
constexpr uint32_t kUnixFolder = 0040000;
constexpr uint32_t kUnixRegularFile = 0100000;
constexpr uint32_t kUnixSymbolicLink = 0120000;
// A mode is used only when its file type fits the entry: other writers' and
// damaged values give nothing.
inline bool HasUsableUnixMode(const FileHeader& header) {
  const uint32_t type = header.unixMode & kUnixTypeMask;
  return header.IsDirectory() ? type == kUnixFolder : type == kUnixRegularFile || type == kUnixSymbolicLink;
}
inline bool IsUnixSymbolicLink(const FileHeader& header) {
  return !header.IsDirectory() && (header.unixMode & kUnixTypeMask) == kUnixSymbolicLink;
}

}  // namespace vnk
