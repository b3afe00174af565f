// The interval that the PPM blocks' range coder narrows, shared by the
// decoder and the writer's encoder so that both sides do exactly the same
// arithmetic. It keeps the low end and the width, both 32-bit. A total
// divides the width into units; the coded part narrows it to some of them.
// Renormalisation moves one whole byte at a time: when the top byte of the
// interval is settled, and also when the width has fallen below 2^15, in
// which case the interval is first cut at the next multiple of 2^15 (this is
// what makes carries unnecessary).
#pragma once
#include <cstdint>

namespace vnk {

struct RangeInterval {
  static constexpr uint32_t kTop = 1u << 24;
  static constexpr uint32_t kBottom = 1u << 15;

  uint32_t low = 0;
  uint32_t range = 0xFFFFFFFFu;

  void Reset() {
    low = 0;
    range = 0xFFFFFFFFu;
  }
  // Divides the width into `total` units; false when none is left.
  bool Scale(uint32_t total) {
    range /= total;
    return range != 0;
  }
  // Divides the width into 2^14 units; the width is at least 2^15 here.
  void Scale14() { range >>= 14; }
  void Narrow(uint32_t lowCount, uint32_t highCount) {
    low += range * lowCount;
    range *= highCount - lowCount;
  }
  // `moveByte` is called for each byte that leaves the top of `low`, before
  // the shift: the encoder writes it, the decoder reads a code byte instead.
  template <class MoveByte>
  void Normalise(MoveByte moveByte) {
    for (;;) {
      if ((low ^ (low + range)) >= kTop) {
        if (range >= kBottom) return;
        range = (0 - low) & (kBottom - 1);
      }
      moveByte();
      range <<= 8;
      low <<= 8;
    }
  }
};

}  // namespace vnk
