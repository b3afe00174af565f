// The range encoder that produces what the PPM blocks' range decoder reads:
// the same interval (range_interval.h), whose renormalisation here writes out
// the settled top byte of the low end.
#pragma once
#include <cstdint>
#include <vector>

#include "format/range_interval.h"

namespace vnk::pack {

class RangeEncoder {
 public:
  explicit RangeEncoder(std::vector<uint8_t>& out) : out_(out) {}

  // False when the total leaves no width to code in (the decoder refuses
  // such a stream).
  bool Scale(uint32_t total) { return interval_.Scale(total); }
  void Scale14() { interval_.Scale14(); }
  void Encode(uint32_t lowCount, uint32_t highCount) { interval_.Narrow(lowCount, highCount); }
  void Normalise() {
    interval_.Normalise([this] { out_.push_back(static_cast<uint8_t>(interval_.low >> 24)); });
  }
  // The four bytes of the low end: with them the decoder's code lies inside
  // the final interval, and it has read exactly as many bytes as were written
  // here, so whatever follows starts at the next byte.
  void Finish() {
    for (int i = 0; i < 4; i++) {
      out_.push_back(static_cast<uint8_t>(interval_.low >> 24));
      interval_.low <<= 8;
    }
    interval_.Reset();
  }

 private:
  std::vector<uint8_t>& out_;
  RangeInterval interval_;
};

}  // namespace vnk::pack
