// Writes a bit stream most significant bit first, the order the decoder reads:
// the first bit written is the top bit of the first byte.
#pragma once
#include <cstdint>
#include <vector>

namespace vnk::pack {

class LzBitWriter {
 public:
  // The low `count` bits of `value` (count 0 to 32).
  void PutBits(uint32_t value, uint32_t count) {
    for (uint32_t i = count; i > 0;) {
      const uint32_t take = i < 24 ? i : 24;
      i -= take;
      accumulator_ = (accumulator_ << take) | ((value >> i) & ((1u << take) - 1));
      pending_ += take;
      while (pending_ >= 8) {
        pending_ -= 8;
        bytes_.push_back(static_cast<uint8_t>(accumulator_ >> pending_));
      }
    }
  }
  // Zero bits up to the next byte boundary.
  void AlignToByte() { PutBits(0, (8 - pending_) & 7); }
  uint64_t BitCount() const { return bytes_.size() * 8 + pending_; }
  // The stream so far, its last byte completed with zero bits.
  std::vector<uint8_t> Finish() {
    AlignToByte();
    return std::move(bytes_);
  }

 private:
  uint64_t accumulator_ = 0;
  uint32_t pending_ = 0;
  std::vector<uint8_t> bytes_;
};

}  // namespace vnk::pack
