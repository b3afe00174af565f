// The encoding side of PPM blocks: the decoder's own model (the same code,
// see ppm_symbol_coding.h) driven by the range encoder, and the block header
// the decoder reads first.
#pragma once
#include <cstdint>
#include <vector>

#include "pack/range_encoder.h"
#include "unpack/ppm_model.h"

namespace vnk::pack {

// An order the block header can carry: 2 to 16, then 19 to 64 in steps of 3.
// Others are rounded down to one of these.
uint32_t RepresentableOrder(uint32_t order);

class PpmEncoder {
 public:
  explicit PpmEncoder(std::vector<uint8_t>& out) : out_(out), range_(out) {}

  // Writes a block header at the end of the output, which must be at a byte
  // boundary. With `order` not 0 the model starts anew with that order and a
  // heap of `memoryMiB` (1 to 256); otherwise it goes on as it stands.
  // `escape` (0 to 255) is written into the header as the decoder's command
  // byte; -1 leaves the decoder's as it is.
  void StartBlock(uint32_t order, uint32_t memoryMiB, int escape);
  // False when the model cannot code the byte; the stream is then unusable.
  bool EncodeByte(uint8_t byte);
  // Ends the range coder's data; what comes next starts at a byte boundary.
  void FinishBlock() { range_.Finish(); }
  bool HasModel() const { return model_.Ready(); }

 private:
  std::vector<uint8_t>& out_;
  PpmModel model_;
  RangeEncoder range_;
};

}  // namespace vnk::pack
