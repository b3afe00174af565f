// The low-level layer of the writer: the bytes of one block header at a time.
//
// Every builder takes a record of the block's fields and fills in what follows
// from them (header size, header CRC, the flags that announce optional fields),
// so a caller that wants a well-formed block only states its content. Every
// derived value can also be forced through `HeaderOverrides`, and the records
// carry the rarely used fields (extra bytes after the parsed fields, embedded
// old comment blocks, blocks of unknown types with their data), so that tests
// can build damaged or unusual archives by saying what is wrong with them.
//
// All fields are little-endian. The 16-bit header check value is the low half
// of the standard CRC-32 of the header from offset 2 to the end of the bytes
// the reader checks (usually the whole header).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/block_format.h"

namespace vnk::pack {

using Bytes = std::vector<uint8_t>;

// "Vnk!" 0x1A 0x07 0x00: the seven bytes every archive and volume starts with.
// The writer keeps them as data (the reader only compares against them).
constexpr std::array<uint8_t, kMarkerSize> kMarker = {'V', 'n', 'k', '!', 0x1A, 0x07, 0x00};
static_assert(IsArchiveMarker(kMarker.data()), "the writer's marker is the one the reader looks for");

// The version that the stored method records: the decoder family it belongs
// to, and at least 20, so that split parts carry the CRC of their own bytes.
constexpr uint8_t kStoredUnpackVersion = kVersionAes;

// Values that replace what a builder would derive. Each one that is set is
// written as it stands; the CRC is still computed unless it is overridden too.
struct HeaderOverrides {
  std::optional<uint16_t> headerCrc;
  std::optional<uint16_t> headerSize;
  std::optional<uint16_t> blockFlags;
};

// Appends little-endian fields to a header or any other byte sequence.
void PutUInt16(Bytes& out, uint16_t value);
void PutUInt32(Bytes& out, uint32_t value);
void PutBytes(Bytes& out, const void* data, size_t size);
inline void PutBytes(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

Bytes BuildMarker();

struct MainBlockFields {
  uint16_t flags = 0;
  uint16_t reserved1 = 0;
  uint32_t reserved2 = 0;
  // Written, with flag 0x0200, when set.
  std::optional<uint8_t> encryptionVersion;
  // An old-style comment block (BuildOldCommentBlock) embedded after the first
  // 13 bytes: sets flag 0x0002, the header size covers it, the CRC does not.
  Bytes embeddedBlock;
  HeaderOverrides overrides;
};
Bytes BuildMainBlock(const MainBlockFields& fields);

// The record shared by file blocks and service blocks ("CMT", "ACL", "STM",
// "AV"). Flags that announce fields (0x0008, 0x0100, 0x0400, 0x1000) are
// added from the content; the rest come from `flags`.
struct FileBlockFields {
  uint8_t blockType = kFileBlock;
  uint16_t flags = 0;
  uint64_t packedSize = 0;
  uint64_t unpackedSize = 0;
  uint8_t hostSystem = 2;
  uint32_t dataCrc = 0;
  uint32_t modTimeDos = 0;
  uint8_t unpackVersion = kStoredUnpackVersion;
  uint8_t method = kMethodStored;
  uint32_t attributes = 0;
  Bytes name;                          // the name field as stored
  std::optional<uint16_t> nameSize;    // default: the size of `name`
  Bytes subData;                       // service blocks: after the name
  std::optional<std::array<uint8_t, 8>> salt;
  Bytes extendedTime;                  // EncodeExtendedTime; empty: none
  bool largeSizes = false;             // write the 64-bit fields even when not needed
  Bytes extraBytes;                    // after the parsed fields, outside the CRC
  HeaderOverrides overrides;
};
Bytes BuildFileBlock(const FileBlockFields& fields);

struct EndBlockFields {
  uint16_t flags = 0;  // 0x0001 another volume follows; the field flags are added
  std::optional<uint32_t> archiveDataCrc;
  std::optional<uint16_t> volumeNumber;
  HeaderOverrides overrides;
};
Bytes BuildEndBlock(const EndBlockFields& fields);

// The old-style comment block (0x75). The reader takes its six bytes after the
// prefix without interpreting them; they are filled the way old writers did:
// the text's size, the version and method that packed it, and the low half of
// its CRC-32; the text follows inside the header.
struct OldCommentFields {
  Bytes text;
  uint8_t unpackVersion = 15;
  uint8_t method = kMethodStored;
  HeaderOverrides overrides;
};
Bytes BuildOldCommentBlock(const OldCommentFields& fields);

// Any other block: old authenticity (0x76), old signature (0x79) or a type the
// reader does not know. With data (or flag 0x8000 forced through the flags)
// the 4-byte data size comes first and the data follows the header.
struct OtherBlockFields {
  uint8_t blockType = 0;
  uint16_t flags = 0;
  Bytes body;                          // header bytes after the prefix (and size)
  Bytes data;                          // follows the header
  std::optional<uint32_t> dataSize;    // default: the size of `data`
  HeaderOverrides overrides;
};
Bytes BuildOtherBlock(const OtherBlockFields& fields);

}  // namespace vnk::pack
