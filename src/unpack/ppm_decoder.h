// The decoding side of PPM blocks: the shared model driven by the range
// decoder. The block header it reads says whether the model starts anew
// (order and heap size given) or goes on from where the last PPM block left
// it, and may change the escape byte of the commands that PPM blocks carry
// (see ppm_steps.cpp).
#pragma once
#include <cstdint>

#include "format/ppm_format.h"
#include "unpack/ppm_model.h"
#include "unpack/range_decoder.h"

namespace vnk {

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
