#include "archive/item_source.h"

#include "archive/archive_reader.h"
#include "crypt/crc32.h"
#include "format/block_format.h"
#include "vnk/front_end.h"
#include "support/run.h"

namespace vnk {

ItemSource::ItemSource(ArchiveReader& reader, const FileHeader& header)
    : reader_(reader),
      run_(reader.GetRun()),
      header_(header),
      packedLeft_(static_cast<int64_t>(header.packedSize64)),
      continuesInNextVolume_(header.Flags() & kFileContinuesInNext) {
  // Older versions had another cipher, which is not decoded.
  if ((header.Flags() & kFileEncrypted) && run_.password[0] && header.unpackVersion >= kVersionAes) {
    decryptor_.SetKey(run_.Keys(), run_.password, (header.Flags() & kFileSalt) ? header.salt : nullptr,
                      DerivesKeysPlainly(header.unpackVersion));
    decrypting_ = true;
  }
}

int32_t ItemSource::ReadPacked(uint8_t* buffer, uint32_t count) {
  int64_t total = 0;
  int32_t lastRead = 0;
  uint8_t* position = buffer;
  while (count > 0) {
    const uint32_t chunk =
        packedLeft_ < static_cast<int64_t>(count) ? static_cast<uint32_t>(packedLeft_ > 0 ? packedLeft_ : 0) : count;
    if (!reader_.IsOpen()) return -1;
    // With nothing left of the item in this volume the system is not asked
    // at all: a decoder that keeps refilling after its last byte would make
    // a call for nothing on every step.
    lastRead = chunk > 0 ? reader_.Read(position, static_cast<int32_t>(chunk)) : 0;
    if (lastRead < 0) break;
    // The packed CRC of a split part covers the raw (still encrypted) bytes
    // that did arrive: a volume that ends early delivers fewer than asked.
    if (header_.Flags() & kFileContinuesInNext) rawInputCrc_ = Crc32Update(rawInputCrc_, position, lastRead);
    bytesRead_ += lastRead;
    total += lastRead;
    position += lastRead;
    count -= lastRead;
    packedLeft_ -= lastRead;
    if (packedLeft_ == 0 && continuesInNextVolume_) {
      const VolumeSwitch next = reader_.SwitchToNextVolume(rawInputCrc_);
      if (!next.opened) {
        volumeMissing_ = !run_.Ended();
        return -1;
      }
      continuesInNextVolume_ = next.continuesInNextVolume;
      packedLeft_ = next.packedSize;
      bytesRead_ = 0;
      rawInputCrc_ = 0xFFFFFFFFu;
      continue;
    }
    break;
  }
  if (progressOn_) run_.frontEnd.UpdateProgress(reader_.VolumeSize(), reader_.currentBlockPos + bytesRead_);
  int32_t result = -1;
  if (lastRead >= 0) {
    result = static_cast<int32_t>(total);
    if (decrypting_) decryptor_.Decrypt(buffer, static_cast<int32_t>((total + 15) & ~static_cast<int64_t>(15)));
  }
  if (!run_.CheckUserBreak()) return -1;
  return result;
}

}  // namespace vnk
