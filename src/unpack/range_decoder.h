// The carry-less range decoder of PPM blocks. It keeps the low end and the
// width of the current interval and the code read so far, all 32-bit; the
// model asks for a count within a total, then narrows the interval to the
// part it chose (the count is only ever compared with bounds, see
// CountBelow). Renormalisation shifts in one whole byte at a time: when the
// top byte of the interval is settled, and also when the width has fallen
// below 2^15, in which case the interval is first cut at the next multiple of
// 2^15 (this is what makes carries unnecessary).
#pragma once
#include <cstdint>

namespace vnk {

// Where the decoder's bytes come from.
class PpmByteInput {
 public:
  virtual uint8_t NextByte() = 0;

 protected:
  ~PpmByteInput() = default;
};

class RangeDecoder {
 public:
  static constexpr uint32_t kTop = 1u << 24;
  static constexpr uint32_t kBottom = 1u << 15;

  void Start(PpmByteInput& input) {
    input_ = &input;
    low_ = 0;
    code_ = 0;
    range_ = 0xFFFFFFFFu;
    for (int i = 0; i < 4; i++) code_ = (code_ << 8) | input.NextByte();
  }

  // Divides the width into `total` units; false when the count (the units
  // below the code) lies outside them, which no valid stream gives (nor a
  // total larger than the width, which would leave no room to divide by).
  bool Scale(uint32_t total) {
    range_ /= total;
    return range_ != 0 && CountBelow(total);
  }
  // Divides the width into 2^14 units; the width is at least 2^15 here.
  void Scale14() { range_ >>= 14; }
  // Whether the count in the units of the last Scale is below `bound`. The
  // count itself, (code - low) / width, is never needed: it is below bound
  // exactly when code - low is below bound units, which takes a multiply
  // instead of a division. (64 bits: a damaged model's bound may exceed the
  // total.)
  bool CountBelow(uint32_t bound) const { return code_ - low_ < uint64_t{bound} * range_; }
  void Decode(uint32_t lowCount, uint32_t highCount) {
    low_ += range_ * lowCount;
    range_ *= highCount - lowCount;
  }
  void Normalise() {
    for (;;) {
      if ((low_ ^ (low_ + range_)) >= kTop) {
        if (range_ >= kBottom) return;
        range_ = (0 - low_) & (kBottom - 1);
      }
      code_ = (code_ << 8) | input_->NextByte();
      range_ <<= 8;
      low_ <<= 8;
    }
  }

 private:
  PpmByteInput* input_ = nullptr;
  uint32_t low_ = 0;
  uint32_t code_ = 0;
  uint32_t range_ = 0;
};

}  // namespace vnk
