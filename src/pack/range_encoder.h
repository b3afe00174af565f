// The range encoder that produces what the PPM blocks' range decoder reads:
// the same interval arithmetic, and the same carry-less renormalisation, which
// here writes out the settled top byte of the interval's low end.
#pragma once
#include <cstdint>
#include <vector>

namespace vnk::pack {

class RangeEncoder {
 public:
  static constexpr uint32_t kTop = 1u << 24;
  static constexpr uint32_t kBottom = 1u << 15;

  explicit RangeEncoder(std::vector<uint8_t>& out) : out_(out) {}

  // False when the total leaves no width to code in (the decoder refuses
  // such a stream).
  bool Scale(uint32_t total) {
    range_ /= total;
    return range_ != 0;
  }
  void Scale14() { range_ >>= 14; }
  void Encode(uint32_t lowCount, uint32_t highCount) {
    low_ += range_ * lowCount;
    range_ *= highCount - lowCount;
  }
  void Normalise() {
    for (;;) {
      if ((low_ ^ (low_ + range_)) >= kTop) {
        if (range_ >= kBottom) return;
        range_ = (0 - low_) & (kBottom - 1);
      }
      out_.push_back(static_cast<uint8_t>(low_ >> 24));
      range_ <<= 8;
      low_ <<= 8;
    }
  }
  // The four bytes of the low end: with them the decoder's code lies inside
  // the final interval, and it has read exactly as many bytes as were written
  // here, so whatever follows starts at the next byte.
  void Finish() {
    for (int i = 0; i < 4; i++) {
      out_.push_back(static_cast<uint8_t>(low_ >> 24));
      low_ <<= 8;
    }
    low_ = 0;
    range_ = 0xFFFFFFFFu;
  }

 private:
  std::vector<uint8_t>& out_;
  uint32_t low_ = 0;
  uint32_t range_ = 0xFFFFFFFFu;
};

}  // namespace vnk::pack
