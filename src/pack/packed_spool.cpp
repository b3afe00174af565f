/*
 * Spools an entry's packed bytes. Start resets the spool and may set up encryption, Write feeds
 * bytes (through the 16-byte tail when encrypted), Finish pads and encrypts the last block, and
 * Read fetches ranges afterwards. Keep is where bytes land: in memory_ until kMemoryLimit would be
 * passed, then all of it moves to one temporary file that stays open and is reused by later
 * entries.
 */
#include "pack/packed_spool.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/platform.h"
#include "support/memory.h"

namespace vnk::pack {

namespace {

// Moves to `offset` in steps that a 32-bit long holds.
bool SeekTo(std::FILE* file, uint64_t offset) {
  // fseek takes a long, which may be 32 bits; 1 GiB steps stay inside it, so an offset of 5 GiB
  // takes five relative seeks.
  constexpr long kStep = 1L << 30;
  if (std::fseek(file, 0, SEEK_SET) != 0) return false;
  for (; offset > 0;) {
    const long step = static_cast<long>(std::min<uint64_t>(offset, kStep));
    if (std::fseek(file, step, SEEK_CUR) != 0) return false;
    offset -= static_cast<uint64_t>(step);
  }
  return true;
}

}  // namespace

PackedSpool::~PackedSpool() {
  if (file_) std::fclose(file_);
  WipeMemory(tail_, sizeof tail_);
}

void PackedSpool::Start(const DerivedKey* key) {
  encrypted_ = key != nullptr;
  if (encrypted_) encryptor_.SetKeyAndIv(key->key, key->iv);
  tailSize_ = 0;
  memory_.clear();
  size_ = 0;
  error_.clear();
  // The file stays open for the next entry; Keep seeks back to its start before writing, so older
  // bytes beyond the new size are never read.
  if (file_) std::rewind(file_);
}

bool PackedSpool::Write(const uint8_t* data, size_t size) {
  if (!encrypted_) return Keep(data, size);
  // Whole blocks are encrypted and kept; the rest waits in the tail.
  uint8_t blocks[4096];
  while (size > 0) {
    size_t filled = 0;
    while (size > 0 && filled < sizeof blocks) {
      const size_t take = std::min(size, std::min(sizeof tail_ - tailSize_, sizeof blocks - filled));
      std::memcpy(tail_ + tailSize_, data, take);
      tailSize_ += take;
      data += take;
      size -= take;
      // The tail is only short once the input is used up, so the partial block waits for the next
      // Write or for Finish.
      if (tailSize_ < sizeof tail_) break;
      std::memcpy(blocks + filled, tail_, sizeof tail_);
      filled += sizeof tail_;
      tailSize_ = 0;
    }
    encryptor_.Encrypt(blocks, filled);
    if (!Keep(blocks, filled)) return false;
  }
  return true;
}

bool PackedSpool::Finish() {
  if (!encrypted_ || tailSize_ == 0) return true;
  std::memset(tail_ + tailSize_, 0, sizeof tail_ - tailSize_);
  tailSize_ = 0;
  encryptor_.Encrypt(tail_, sizeof tail_);
  return Keep(tail_, sizeof tail_);
}

// The bytes as the archive holds them, after the ones kept before.
bool PackedSpool::Keep(const uint8_t* data, size_t size) {
  if (size == 0) return true;
  if (size_ + size <= kMemoryLimit) {
    memory_.insert(memory_.end(), data, data + size);
    size_ += size;
    return true;
  }
  if (!file_ && !OpenFile()) return false;
  if (!memory_.empty()) {
    // The bytes so far move to the file; memory is given back.
    if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(memory_.data(), 1, memory_.size(), file_) != memory_.size()) {
      return Fail("cannot write a temporary file");
    }
    // Swapping with an empty vector releases its capacity, which clear would keep.
    Bytes().swap(memory_);
  } else if (size_ == 0 && std::fseek(file_, 0, SEEK_SET) != 0) {
    return Fail("cannot write a temporary file");
  }
  if (std::fwrite(data, 1, size, file_) != size) return Fail("cannot write a temporary file");
  size_ += size;
  return true;
}

// In the system's temporary folder (TMPDIR), which may be the one with room.
bool PackedSpool::OpenFile() {
  char folder[4096];
  if (!platform::GetTempFolder(folder, sizeof folder)) return Fail("cannot find the temporary folder");
  file_ = platform::OpenAnonymousFile(folder);
  return file_ || Fail(std::string("cannot create a temporary file in ") + folder);
}

bool PackedSpool::Read(uint64_t offset, uint8_t* buffer, size_t size) {
  if (offset > size_ || size > size_ - offset) return Fail("a read beyond the packed bytes");
  // memory_ holds every byte only while the spool never moved to the file; after the move it is
  // empty and reads go to the file.
  if (size_ <= kMemoryLimit && memory_.size() == size_) {
    std::memcpy(buffer, memory_.data() + offset, size);
    return true;
  }
  // The flush pushes buffered writes out before seeking back to read them.
  if (std::fflush(file_) != 0 || !SeekTo(file_, offset) || std::fread(buffer, 1, size, file_) != size) {
    return Fail("cannot read a temporary file");
  }
  return true;
}

bool PackedSpool::Fail(const std::string& what) {
  error_ = what + ": " + std::strerror(errno);
  return false;
}

}  // namespace vnk::pack
