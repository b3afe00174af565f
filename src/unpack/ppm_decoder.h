// The decoding side of PPM blocks: the shared model driven by the range
// decoder. The block header it reads says whether the model starts anew
// (order and heap size given) or goes on from where the last PPM block left
// it, and may change the escape byte of the commands that PPM blocks carry
// (see ppm_steps.cpp).
#pragma once
#include <cstdint>

#include "unpack/ppm_model.h"
#include "unpack/range_decoder.h"

namespace vnk {

namespace ppm {
// Block header flags, in its first byte (whose top bit marks a PPM block).
constexpr uint8_t kFlagNewModel = 0x20;  // order in the low 5 bits, heap size in the next byte
constexpr uint8_t kFlagNewEscape = 0x40; // the escape byte follows
constexpr uint8_t kOrderMask = 0x1F;
// The escape byte of an item that has not set one.
constexpr uint8_t kDefaultEscape = 2;

// The order coded by the 5-bit field: 1 to 16 directly, then in steps of 3
// up to 64 (so that one field covers the useful range).
inline uint32_t OrderOfField(uint32_t field) {
  const uint32_t order = field + 1;
  return order > 16 ? 16 + (order - 16) * 3 : order;
}
// The heap of a block header's memory byte: (byte + 1) MiB.
inline uint32_t HeapSizeOfByte(uint32_t memory) { return (memory + 1) << 20; }
}  // namespace ppm

class PpmDecoder {
 public:
  // Reads a block header from `input` (its first byte included) and starts
  // the range decoder; `escape` is updated when the header carries one. False
  // when no model can decode the block.
  bool StartBlock(PpmByteInput& input, uint8_t& escape);
  // The next byte, or -1 when the stream or the model is damaged.
  int DecodeByte();
  // Whether a block could not start for want of memory for its model.
  bool OutOfMemory() const { return outOfMemory_; }

 private:
  PpmModel model_;
  RangeDecoder range_;
  bool outOfMemory_ = false;
};

}  // namespace vnk
