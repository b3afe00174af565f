/*
 * Turns block field records into the exact bytes of archive block headers. Each builder writes its
 * fields into a body, adds the flags that announce the optional fields it wrote, and hands the
 * body to FinishHeader. FinishHeader puts the prefix in front (CRC slot, type, flags, size) and
 * patches the CRC in last. Bytes placed after the checked length, such as an embedded block or
 * extra bytes, count toward the header size but not the CRC.
 */
#include "pack/block_writer.h"

#include "crypt/crc32.h"

namespace vnk::pack {

namespace {

// Puts the prefix in front of `body` and fills in what was not overridden.
// The CRC covers offset 2 up to the end of the first `checkedBodySize` body
// bytes: the bytes the reader parses and checks.
Bytes FinishHeader(uint8_t blockType, uint16_t flags, const Bytes& body, size_t checkedBodySize,
                   const HeaderOverrides& overrides) {
  Bytes header;
  header.reserve(kBlockPrefixSize + body.size());
  // A zero placeholder for the CRC, overwritten once the CRC can be computed over the finished
  // prefix and body.
  PutUInt16(header, 0);
  header.push_back(blockType);
  PutUInt16(header, overrides.blockFlags.value_or(flags));
  PutUInt16(header, overrides.headerSize.value_or(static_cast<uint16_t>(kBlockPrefixSize + body.size())));
  PutBytes(header, body);
  // The prefix written above is seven bytes, so with the check starting at offset 2 and 13 checked
  // body bytes, 5 + 13 = 18 bytes are hashed.
  const size_t checked = kBlockPrefixSize - kHeaderCheckStart + checkedBodySize;
  // Only the low 16 bits of the CRC-32 are kept.
  uint16_t crc = overrides.headerCrc.value_or(static_cast<uint16_t>(Crc32(header.data() + kHeaderCheckStart, checked)));
  header[0] = static_cast<uint8_t>(crc);
  header[1] = static_cast<uint8_t>(crc >> 8);
  return header;
}

// For blocks whose whole body is checked.
Bytes FinishHeader(uint8_t blockType, uint16_t flags, const Bytes& body, const HeaderOverrides& overrides) {
  return FinishHeader(blockType, flags, body, body.size(), overrides);
}

// The high 32-bit halves are written when either size has bits above 32, or when the caller forces
// them.
bool NeedsLargeSizes(const FileBlockFields& fields) {
  return fields.largeSizes || (fields.packedSize >> 32) != 0 || (fields.unpackedSize >> 32) != 0;
}

// Announcing flags are only ORed in, so a flag the caller set stays set even when its field is
// absent.
uint16_t DerivedFileFlags(const FileBlockFields& fields) {
  uint16_t flags = fields.flags;
  if (NeedsLargeSizes(fields)) flags |= kFileLargeSizes;
  if (fields.salt) flags |= kFileSalt;
  if (!fields.extendedTime.empty()) flags |= kFileExtendedTime;
  if (!fields.extraBytes.empty()) flags |= kFileExtraBytes;
  return flags;
}

}  // namespace

// Low byte first: 0x1234 becomes 34 12.
void PutUInt16(Bytes& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutUInt32(Bytes& out, uint32_t value) {
  PutUInt16(out, static_cast<uint16_t>(value));
  PutUInt16(out, static_cast<uint16_t>(value >> 16));
}

void PutBytes(Bytes& out, const void* data, size_t size) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  out.insert(out.end(), bytes, bytes + size);
}

Bytes BuildMarker() { return Bytes(kMarker.begin(), kMarker.end()); }

// The encryption version byte is written only when set, and its flag follows it. `checked` is
// taken before the embedded block, so the CRC covers the reserved fields and that byte only.
Bytes BuildMainBlock(const MainBlockFields& fields) {
  uint16_t flags = fields.flags;
  if (fields.encryptionVersion) flags |= kMainHasEncryptionVersion;
  if (!fields.embeddedBlock.empty()) flags |= kMainOldComment;
  Bytes body;
  PutUInt16(body, fields.reserved1);
  PutUInt32(body, fields.reserved2);
  if (fields.encryptionVersion) body.push_back(*fields.encryptionVersion);
  size_t checked = body.size();
  PutBytes(body, fields.embeddedBlock);
  return FinishHeader(kMainBlock, flags, body, checked, fields.overrides);
}

Bytes BuildFileBlock(const FileBlockFields& fields) {
  bool large = NeedsLargeSizes(fields);
  Bytes body;
  // Only the low 32 bits go here. For a packed size of 0x100000005 this field holds 5 and the high
  // field below holds 1.
  PutUInt32(body, static_cast<uint32_t>(fields.packedSize));
  PutUInt32(body, static_cast<uint32_t>(fields.unpackedSize));
  body.push_back(fields.hostSystem);
  PutUInt32(body, fields.dataCrc);
  PutUInt32(body, fields.modTimeDos);
  body.push_back(fields.unpackVersion);
  body.push_back(fields.method);
  // An explicit nameSize lets the declared length disagree with the name bytes actually written.
  PutUInt16(body, fields.nameSize.value_or(static_cast<uint16_t>(fields.name.size())));
  PutUInt32(body, fields.attributes);
  if (large) {
    PutUInt32(body, static_cast<uint32_t>(fields.packedSize >> 32));
    PutUInt32(body, static_cast<uint32_t>(fields.unpackedSize >> 32));
  }
  PutBytes(body, fields.name);
  PutBytes(body, fields.subData);
  if (fields.salt) PutBytes(body, fields.salt->data(), fields.salt->size());
  PutBytes(body, fields.extendedTime);
  // The extra bytes follow this point, so the CRC leaves them out.
  size_t checked = body.size();
  PutBytes(body, fields.extraBytes);
  return FinishHeader(fields.blockType, DerivedFileFlags(fields), body, checked, fields.overrides);
}

// Each optional field that is present sets its flag. The data CRC always comes before the volume
// number.
Bytes BuildEndBlock(const EndBlockFields& fields) {
  uint16_t flags = fields.flags;
  Bytes body;
  if (fields.archiveDataCrc) {
    flags |= kEndHasDataCrc;
    PutUInt32(body, *fields.archiveDataCrc);
  }
  if (fields.volumeNumber) {
    flags |= kEndHasVolumeNumber;
    PutUInt16(body, *fields.volumeNumber);
  }
  return FinishHeader(kEndBlock, flags, body, fields.overrides);
}

// The size and the 16-bit CRC describe the text, which then follows them inside the header.
Bytes BuildOldCommentBlock(const OldCommentFields& fields) {
  Bytes body;
  PutUInt16(body, static_cast<uint16_t>(fields.text.size()));
  body.push_back(fields.unpackVersion);
  body.push_back(fields.method);
  PutUInt16(body, static_cast<uint16_t>(Crc32(fields.text.data(), fields.text.size())));
  PutBytes(body, fields.text);
  return FinishHeader(kOldCommentBlock, 0, body, fields.overrides);
}

Bytes BuildOtherBlock(const OtherBlockFields& fields) {
  uint16_t flags = fields.flags;
  // A given dataSize, even zero, sets the data flag. A caller flag of kBlockHasData also forces
  // the size field, written as 0 when there is no data.
  if (!fields.data.empty() || fields.dataSize) flags |= kBlockHasData;
  Bytes body;
  if (flags & kBlockHasData) {
    PutUInt32(body, fields.dataSize.value_or(static_cast<uint32_t>(fields.data.size())));
  }
  PutBytes(body, fields.body);
  // The data goes after the finished header, outside both its size and its CRC.
  Bytes block = FinishHeader(fields.blockType, flags, body, fields.overrides);
  PutBytes(block, fields.data);
  return block;
}

}  // namespace vnk::pack
