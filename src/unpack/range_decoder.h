// The carry-less range decoder of PPM blocks. It keeps the current interval
// (format/range_interval.h) and the code read so far, all 32-bit; the model asks
// for a count within a total, then narrows the interval to the part it chose
// (the count is only ever compared with bounds, see CountBelow). Each byte
// that renormalisation moves out of the interval's top moves a code byte in.
#pragma once
#include <cstdint>

#include "format/range_interval.h"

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
  void Start(PpmByteInput& input) {
    input_ = &input;
    interval_.Reset();
    code_ = 0;
    for (int i = 0; i < 4; i++) code_ = (code_ << 8) | input.NextByte();
  }

  // Divides the width into `total` units; false when the count (the units
  // below the code) lies outside them, which no valid stream gives (nor a
  // total larger than the width, which would leave no room to divide by).
  bool Scale(uint32_t total) { return interval_.Scale(total) && CountBelow(total); }
  void Scale14() { interval_.Scale14(); }
  // Whether the count in the units of the last Scale is below `bound`. The
  // count itself, (code - low) / width, is never needed: it is below bound
  // exactly when code - low is below bound units, which takes a multiply
  // instead of a division. (64 bits: a damaged model's bound may exceed the
  // total.)
  bool CountBelow(uint32_t bound) const { return code_ - interval_.low < uint64_t{bound} * interval_.range; }
  void Decode(uint32_t lowCount, uint32_t highCount) { interval_.Narrow(lowCount, highCount); }
  void Normalise() {
    interval_.Normalise([this] { code_ = (code_ << 8) | input_->NextByte(); });
  }

 private:
  PpmByteInput* input_ = nullptr;
  RangeInterval interval_;
  uint32_t code_ = 0;
};

}  // namespace vnk
