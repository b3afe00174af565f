// A small reader for the writer's tests, written from the block format alone
// (not from the writer's code): walks the blocks of one archive or volume and
// parses the fields the tests check.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "crypt/crc32.h"

namespace vnk::packtest {

using Bytes = std::vector<uint8_t>;

inline uint32_t Get16(const Bytes& b, size_t at) { return b.at(at) | b.at(at + 1) << 8; }
inline uint32_t Get32(const Bytes& b, size_t at) { return Get16(b, at) | Get16(b, at + 2) << 16; }

// The standard CRC of bytes [from, to).
inline uint32_t CrcOf(const Bytes& b, size_t from, size_t to) { return Crc32(b.data() + from, to - from); }

struct WalkedBlock {
  size_t offset = 0;
  uint16_t headerCrc = 0;
  uint8_t type = 0;
  uint16_t flags = 0;
  uint16_t headerSize = 0;
  // File and service blocks:
  uint64_t packedSize = 0;
  uint64_t unpackedSize = 0;
  uint8_t hostSystem = 0;
  uint32_t dataCrc = 0;
  uint32_t modTimeDos = 0;
  uint8_t unpackVersion = 0;
  uint8_t method = 0;
  uint32_t attributes = 0;
  Bytes name;
  size_t dataOffset = 0;  // where the packed data starts
  // End blocks:
  uint32_t volumeNumber = 0xFFFFFFFF;

  bool HeaderCrcMatches(const Bytes& archive) const {
    return headerCrc == (CrcOf(archive, offset + 2, offset + headerSize) & 0xFFFF);
  }
  std::string NameText() const { return std::string(name.begin(), name.end()); }
  Bytes Data(const Bytes& archive) const {
    return Bytes(archive.begin() + dataOffset, archive.begin() + dataOffset + packedSize);
  }
};

inline void ParseFileFields(const Bytes& b, WalkedBlock& block) {
  size_t at = block.offset;
  block.packedSize = Get32(b, at + 7);
  block.unpackedSize = Get32(b, at + 11);
  block.hostSystem = b.at(at + 15);
  block.dataCrc = Get32(b, at + 16);
  block.modTimeDos = Get32(b, at + 20);
  block.unpackVersion = b.at(at + 24);
  block.method = b.at(at + 25);
  uint32_t nameSize = Get16(b, at + 26);
  block.attributes = Get32(b, at + 28);
  size_t nameAt = at + 32;
  if (block.flags & 0x0100) {
    block.packedSize |= uint64_t{Get32(b, at + 32)} << 32;
    block.unpackedSize |= uint64_t{Get32(b, at + 36)} << 32;
    nameAt = at + 40;
  }
  block.name.assign(b.begin() + nameAt, b.begin() + nameAt + nameSize);
  block.dataOffset = at + block.headerSize;
}

// The blocks from the marker at `markerOffset` up to and including the end
// block (or the end of the bytes).
inline std::vector<WalkedBlock> WalkBlocks(const Bytes& b, size_t markerOffset = 0) {
  std::vector<WalkedBlock> blocks;
  size_t at = markerOffset + 7;
  while (at + 7 <= b.size()) {
    WalkedBlock block;
    block.offset = at;
    block.headerCrc = static_cast<uint16_t>(Get16(b, at));
    block.type = b[at + 2];
    block.flags = static_cast<uint16_t>(Get16(b, at + 3));
    block.headerSize = static_cast<uint16_t>(Get16(b, at + 5));
    size_t next = at + block.headerSize;
    if (block.type == 0x74 || block.type == 0x7A) {
      ParseFileFields(b, block);
      next += block.packedSize;
    } else if (block.type == 0x7B && (block.flags & 0x0008)) {
      block.volumeNumber = Get16(b, at + 7 + ((block.flags & 0x0002) ? 4 : 0));
    } else if (block.type != 0x73 && block.type != 0x7B && (block.flags & 0x8000)) {
      next += Get32(b, at + 7);
    }
    blocks.push_back(block);
    if (block.type == 0x7B || block.headerSize < 7) break;
    at = next;
  }
  return blocks;
}

}  // namespace vnk::packtest
