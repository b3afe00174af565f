/*
 * Recomputes every block header's 16-bit check value in a volume after mutation. It finds the
 * marker and walks block by block: sealed headers (once the main block turns header encryption on)
 * are decrypted with keys from a shared cache and encrypted again afterwards. The main block sets
 * the encryption state used by all later blocks, so the blocks must be visited in order. Each
 * block's data size gives the next position, and the walk stops at the end block or at any size
 * the volume cannot hold.
 */
#include "header_repair.h"

#include <algorithm>
#include <cstring>

#include "crypt/aes_decryptor.h"
#include "crypt/crc32.h"
#include "format/block_format.h"
#include "format/self_extractor_layout.h"
#include "pack/aes_encryptor.h"
#include "support/byte_order.h"
#include "support/key_cache.h"

namespace vnk::fuzzing {

namespace {

// The repair derives the keys the runs derive again: the same salts, every
// input of a fuzzing process.
KeyCache& RepairKeys() {
  // Static, so keys derived for one input serve every later input of the process.
  static KeyCache keys(1024);
  return keys;
}

constexpr size_t kFileFieldsSize = kFileFixedFieldsSize;
constexpr size_t kAesBlock = 16;

size_t FindMarker(const std::vector<uint8_t>& volume) {
  const size_t end = std::min(volume.size(), static_cast<size_t>(kMarkerSearchEnd));
  for (size_t at = 0; at + kMarkerSize <= end; at++) {
    if (IsArchiveMarker(volume.data() + at)) return at;
  }
  // With no marker the walk in RepairHeaderChecks starts past the end and repairs nothing.
  return volume.size();
}

// Where the fields the reader parses in a file or service header end, at
// most `size`: the check value of a header with extra bytes covers only them.
size_t ParsedFieldsEnd(const uint8_t* header, size_t size, bool isService) {
  // Too short for the fixed fields: every byte taken counts.
  if (size < kFileFieldsSize) return size;
  const uint16_t flags = LoadLittle16(header + 3);
  const size_t nameSize = LoadLittle16(header + 26);
  size_t end = kFileFieldsSize + ((flags & kFileLargeSizes) ? 8 : 0) +
               std::min(nameSize, static_cast<size_t>(kMaxNameFieldSize));
  // Sub-data length is the header size at offset 5 less the name, the fixed fields and the salt;
  // it is added only as far as `size` allows.
  if (isService) {
    const long subData = static_cast<long>(LoadLittle16(header + 5)) - static_cast<long>(nameSize) -
                         static_cast<long>(kFileFieldsSize) - ((flags & kFileSalt) ? 8 : 0);
    if (subData > 0 && end < size) end += std::min(static_cast<size_t>(subData), size - end);
  }
  if (flags & kFileSalt) end += 8;
  // Four nibbles, highest first; a nibble with bit 8 set adds its low two bits of bytes, plus 4
  // except for the first. For example, 0x0B00 adds 4+3 = 7 bytes.
  if ((flags & kFileExtendedTime) && end + 2 <= size) {
    const unsigned timeFlags = LoadLittle16(header + end);
    end += 2;
    for (int i = 0; i < 4; i++) {
      const unsigned nibble = (timeFlags >> ((3 - i) * 4)) & 0xF;
      if (nibble & 8) end += (i > 0 ? 4 : 0) + (nibble & 3);
    }
  }
  return std::min(end, size);
}

// A stored, unencrypted "CMT" block whose data lies in the volume: its data
// CRC becomes that of the text the reader will copy.
void RepairCommentCrc(uint8_t* header, size_t headerSize, const std::vector<uint8_t>& volume, size_t dataStart) {
  if (headerSize < kFileFieldsSize + 3) return;
  const uint16_t flags = LoadLittle16(header + 3);
  const size_t nameAt = kFileFieldsSize + ((flags & kFileLargeSizes) ? 8 : 0);
  // Only a name of exactly three bytes spelling CMT qualifies.
  if (LoadLittle16(header + 26) != 3 || nameAt + 3 > headerSize || std::memcmp(header + nameAt, "CMT", 3) != 0) return;
  if (header[25] != 0x30 || (flags & kFileEncrypted) || dataStart > volume.size()) return;
  // The smaller of the two size fields, then clipped to the bytes left in the volume.
  size_t length = std::min<size_t>(LoadLittle32(header + 7), LoadLittle32(header + 11));
  length = std::min(length, volume.size() - dataStart);
  StoreLittle32(header + 16, Crc32(volume.data() + dataStart, length));
}

}  // namespace

void RepairHeaderChecks(std::vector<uint8_t>& volume, const char* password) {
  PrepareCrc32Table();
  const size_t marker = FindMarker(volume);
  size_t pos = marker + kMarkerSize;
  bool encryptedHeaders = false;
  bool newKeys = false;
  while (pos + kBlockPrefixSize <= volume.size()) {
    // A sealed header is preceded by its 8-byte salt at `pos`, which both the decryption and the
    // encryption use.
    const bool sealed = encryptedHeaders && pos >= marker + kFirstEncryptedBlockOffset;
    // The header's bytes, decrypted when sealed.
    std::vector<uint8_t> header;
    const size_t headerAt = sealed ? pos + 8 : pos;
    size_t headerSize;
    if (sealed) {
      if (headerAt + kAesBlock > volume.size()) return;
      AesDecryptor first;
      uint8_t block[kAesBlock];
      std::memcpy(block, volume.data() + headerAt, kAesBlock);
      first.SetKey(RepairKeys(), password, volume.data() + pos, newKeys);
      // Only the first AES block is decrypted at first, to learn the header size at offset 5.
      first.Decrypt(block, kAesBlock);
      headerSize = LoadLittle16(block + 5);
      // The size is rounded up to whole AES blocks: 37 bytes gives 48.
      const size_t room = (headerSize + kAesBlock - 1) / kAesBlock * kAesBlock;
      if (headerSize < kBlockPrefixSize || headerAt + room > volume.size()) return;
      header.assign(volume.begin() + headerAt, volume.begin() + headerAt + room);
      AesDecryptor all;
      all.SetKey(RepairKeys(), password, volume.data() + pos, newKeys);
      all.Decrypt(header.data(), static_cast<int32_t>(room));
    } else {
      headerSize = LoadLittle16(volume.data() + pos + 5);
      if (headerSize < kBlockPrefixSize) return;
      // A plain header is clipped at the end of the volume.
      header.assign(volume.begin() + pos, volume.begin() + pos + std::min(headerSize, volume.size() - pos));
    }
    const size_t taken = std::min(headerSize, header.size());
    // For a sealed header the data starts after the padded size, not after `headerSize`.
    const size_t dataStart = headerAt + header.size();
    const uint8_t type = header[2];
    const uint16_t flags = LoadLittle16(header.data() + 3);

    size_t checked = taken;
    uint64_t dataSize = 0;
    if (type == kMainBlock) {
      // Stopping here keeps every check in this volume as it is.
      if (taken >= 9 && (LoadLittle16(header.data() + 7) & 1)) return;  // keep this volume's checks as they are
      encryptedHeaders = (flags & kMainEncryptedHeaders) != 0;
      // Newer keys only when the encryption version byte at offset 13 is 36 or more.
      newKeys = (flags & kMainHasEncryptionVersion) && taken > 13 && header[13] >= 36;
      if (flags & kMainOldComment) checked = std::min<size_t>(taken, kMainHeaderSize);
    } else if (type == kOldCommentBlock) {
      checked = std::min<size_t>(taken, kMainHeaderSize);
    } else if (type == kFileBlock || type == kServiceBlock) {
      if (taken >= kFileFieldsSize) {
        dataSize = LoadLittle32(header.data() + 7);
        if ((flags & kFileLargeSizes) && taken >= kFileFieldsSize + 8) {
          // With large sizes the high 32 bits of the data size are at offset 32.
          dataSize |= static_cast<uint64_t>(LoadLittle32(header.data() + 32)) << 32;
        }
      }
      if (type == kServiceBlock) RepairCommentCrc(header.data(), taken, volume, dataStart);
      if (flags & kFileExtraBytes) checked = ParsedFieldsEnd(header.data(), taken, type == kServiceBlock);
    } else if (type != kEndBlock && (flags & kBlockHasData) && taken >= 11) {
      dataSize = LoadLittle32(header.data() + 7);
    }
    if (checked > kHeaderCheckStart) {
      // Only the low 16 bits of the CRC are stored, little-endian: 0x1234ABCD gives bytes 0xCD,
      // 0xAB.
      const uint32_t crc = Crc32(header.data() + kHeaderCheckStart, checked - kHeaderCheckStart);
      header[0] = static_cast<uint8_t>(crc);
      header[1] = static_cast<uint8_t>(crc >> 8);
    }
    if (sealed) {
      pack::AesEncryptor encryptor;
      encryptor.SetKey(&RepairKeys(), password, volume.data() + pos, newKeys);
      encryptor.Encrypt(header.data(), header.size());
    }
    std::copy(header.begin(), header.end(), volume.begin() + headerAt);

    // A data size beyond the volume ends the walk before `pos` could run past it.
    if (type == kEndBlock || dataSize > volume.size()) return;
    pos = dataStart + dataSize;
  }
}

}  // namespace vnk::fuzzing
