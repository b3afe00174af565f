// Holds an entry's packed bytes between packing and writing: the header
// that goes before them records their size and, for a part that goes on in
// the next volume, their CRC, both known only once the entry is packed.
//
// The bytes are kept in memory up to a fixed amount, then in an anonymous
// unnamed temporary file in the system's temporary folder (TMPDIR), which the
// system removes when it is closed or the process ends, so memory stays the same whatever the entry's size. With a
// password the bytes are encrypted as they arrive (a whole 16-byte block at
// a time, the last one padded with zeros when the spool is finished), so
// the spool holds exactly what goes into the archive.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "pack/aes_encryptor.h"
#include "pack/archive_encryption.h"
#include "pack/packing_method.h"

namespace vnk::pack {

class PackedSpool : public PackedSink {
 public:
  PackedSpool() = default;
  ~PackedSpool() override;
  PackedSpool(const PackedSpool&) = delete;
  PackedSpool& operator=(const PackedSpool&) = delete;

  // Empties the spool for a new entry; with `key`, its bytes are encrypted
  // under it.
  void Start(const DerivedKey* key);
  bool Write(const uint8_t* data, size_t size) override;
  // Bytes the archive will hold (after Finish: the padding included).
  uint64_t Size() const override { return size_ + tailSize_; }
  // Pads and encrypts the last block. No Write after it.
  bool Finish();
  // `size` bytes at `offset`, after Finish.
  bool Read(uint64_t offset, uint8_t* buffer, size_t size);

  // What went wrong, for the user.
  const std::string& Error() const { return error_; }

  // Bytes kept in memory before the spool moves to a temporary file.
  static constexpr size_t kMemoryLimit = size_t{4} << 20;

 private:
  bool Keep(const uint8_t* data, size_t size);
  bool OpenFile();
  bool Fail(const std::string& what);

  bool encrypted_ = false;
  AesEncryptor encryptor_;
  uint8_t tail_[16] = {};  // bytes of an incomplete block, not encrypted yet
  size_t tailSize_ = 0;
  Bytes memory_;
  std::FILE* file_ = nullptr;
  uint64_t size_ = 0;  // bytes kept, in memory or in the file
  std::string error_;
};

}  // namespace vnk::pack
