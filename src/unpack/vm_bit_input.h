// The most-significant-bit-first reader of filter records and program code.
//
// Both come from the stream with a declared length, and their fields are read
// without checking that they fit: a damaged record may read far past its
// body. Bytes beyond the data read as 0, so every read stays inside the
// buffer and a damaged record still decodes to something fixed.
#pragma once
#include <cstdint>

namespace vnk {

class VmBitInput {
 public:
  VmBitInput(const uint8_t* data, uint32_t size) : data_(data), size_(size) {}

  uint32_t PeekBits() const;  // the next 16 bits, first bit highest
  void SkipBits(uint32_t count) { bitPosition_ += count; }
  uint32_t ReadBits(uint32_t count) {  // 1 to 16 bits
    const uint32_t value = PeekBits() >> (16 - count);
    SkipBits(count);
    return value;
  }
  uint32_t BytePosition() const { return bitPosition_ >> 3; }
  // Whether `count` whole bytes are left in the data from here on.
  bool HasBytes(uint32_t count) const { return bitPosition_ + uint64_t{count} * 8 <= uint64_t{size_} * 8; }

  // The variable-length numbers of records and code: two bits say whether 4,
  // 8 (or a negative 8-bit value), 16 or 32 bits follow.
  uint32_t ReadNumber();

 private:
  uint32_t ByteAt(uint64_t index) const { return index < size_ ? data_[index] : 0; }

  const uint8_t* data_;
  uint32_t size_;
  uint64_t bitPosition_ = 0;
};

}  // namespace vnk
