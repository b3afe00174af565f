/*
 * Implements HeaderBuffer. Fill pulls header bytes through the archive reader, either plain or in
 * decrypted 16-byte blocks whose undelivered padding stays as Spare. The Get methods read
 * little-endian fields through Take, and once a field does not fit, that field and every later one
 * read as zero. HeaderCrc covers whatever was taken.
 */
#include "archive/header_buffer.h"

#include <cstring>

#include "archive/archive_reader.h"
#include "crypt/aes_decryptor.h"
#include "crypt/crc32.h"
#include "support/error_reporter.h"

namespace vnk {

void HeaderBuffer::Fill(int32_t count) {
  if (count <= 0) return;
  if (!decryptor_) {
    if (!bytes_.SetSize(filled_ + count)) {
      ReportMemoryError(archive_.GetRun());
      return;
    }
    int32_t read = archive_.Read(bytes_.Data() + filled_, count);
    // Shrinking to filled_ drops the tail a short read left unused, so Spare stays zero for
    // unencrypted headers.
    if (read > 0) filled_ += read;
    bytes_.Shrink(filled_);
    return;
  }
  // Spare bytes were already decrypted: after Fill(7) read 16 bytes, Fill(6) only advances
  // filled_.
  int32_t need = count - Spare();
  if (need <= 0) {
    filled_ += count;
    return;
  }
  // Encrypted headers are padded to whole 16-byte blocks.
  need = (need + 15) & ~15;
  // The new bytes go after the spare ones. For example, need 4 rounds to 16 and need 17 rounds to
  // 32.
  size_t start = bytes_.Size();
  if (!bytes_.SetSize(start + need)) {
    ReportMemoryError(archive_.GetRun());
    return;
  }
  int32_t read = archive_.Read(bytes_.Data() + start, need);
  if (read <= 0) {
    bytes_.Shrink(start);
    return;
  }
  // A short read leaves the rest of the block as zeros: decrypting them does
  // no harm, and the header CRC then fails.
  if (read < need) std::memset(bytes_.Data() + start + read, 0, need - read);
  decryptor_->Decrypt(bytes_.Data() + start, need);
  filled_ += count;
}

bool HeaderBuffer::Take(int32_t count) {
  if (count <= filled_ - readPos_) return true;
  overrun_ = true;
  // Pinning readPos_ at filled_ makes every later Take fail too.
  readPos_ = filled_;
  return false;
}

uint8_t HeaderBuffer::GetByte() { return Take(1) ? bytes_[readPos_++] : 0; }

uint16_t HeaderBuffer::GetUInt16() {
  if (!Take(2)) return 0;
  uint16_t value = bytes_[readPos_] | (bytes_[readPos_ + 1] << 8);
  readPos_ += 2;
  return value;
}

uint32_t HeaderBuffer::GetUInt32() {
  if (!Take(4)) return 0;
  const uint8_t* p = bytes_.Data() + readPos_;
  readPos_ += 4;
  // The cast keeps p[3] << 24 out of signed int overflow.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void HeaderBuffer::GetBytes(uint8_t* destination, int32_t count) {
  if (!Take(count)) {
    std::memset(destination, 0, count);
    return;
  }
  std::memcpy(destination, bytes_.Data() + readPos_, count);
  readPos_ += count;
}

uint32_t HeaderBuffer::HeaderCrc(bool partial) const {
  if (filled_ <= kHeaderCheckStart) return 0xFFFFFFFFu;
  int32_t end = partial ? readPos_ : filled_;
  if (end <= kHeaderCheckStart) return 0xFFFFFFFFu;
  return Crc32Update(0xFFFFFFFFu, bytes_.Data() + kHeaderCheckStart, end - kHeaderCheckStart);
}

}  // namespace vnk
