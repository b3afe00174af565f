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
  // Every bit written, those handed out included.
  uint64_t BitCount() const { return (handedOut_ + bytes_.size()) * 8 + pending_; }
  // The whole bytes not handed out yet; TakeBytes hands them out.
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  void TakeBytes() {
    handedOut_ += bytes_.size();
    bytes_.clear();
  }
  // The stream not handed out yet, its last byte completed with zero bits.
  std::vector<uint8_t> Finish() {
    AlignToByte();
    handedOut_ += bytes_.size();
    return std::move(bytes_);
  }

 private:
  uint64_t accumulator_ = 0;
  uint32_t pending_ = 0;
  uint64_t handedOut_ = 0;
  std::vector<uint8_t> bytes_;
};

}  // namespace vnk::pack
