/*
 * Decodes PPM blocks: StartBlock reads the header (flags, then an optional memory byte, then an
 * optional escape byte), starts the range decoder and then restarts or keeps the model. DecodeByte
 * wraps the range decoder in DecodingCoder and lets the model decode one symbol, so it relies on a
 * StartBlock that returned true.
 */
#include "unpack/ppm_decoder.h"

#include "unpack/ppm_symbol_coding.h"

namespace vnk {

namespace {

// The model's coder on the decoding side: every choice is read from the
// range decoder's count.
class DecodingCoder {
 public:
  explicit DecodingCoder(RangeDecoder& range) : range_(range) {}
  // The second argument is ignored; the count is scaled to 14 bits before the comparison.
  bool BinaryTakes(uint32_t probability, uint8_t) {
    range_.Scale14();
    return range_.CountBelow(probability);
  }
  bool Scale(uint32_t total) { return range_.Scale(total); }
  bool Takes(uint8_t, uint32_t high) const { return range_.CountBelow(high); }
  void Code(uint32_t low, uint32_t high) { range_.Decode(low, high); }
  void Normalise() { range_.Normalise(); }

 private:
  RangeDecoder& range_;
};

}  // namespace

bool PpmDecoder::StartBlock(PpmByteInput& input, uint8_t& escape) {
  const uint8_t flags = input.NextByte();
  uint32_t memory = 0;
  if (flags & ppm::kFlagNewModel) {
    memory = input.NextByte();
  } else if (!model_.HasHeap()) {
    return false;
  }
  if (flags & ppm::kFlagNewEscape) escape = input.NextByte();
  // The range decoder starts only after every header byte has been read, so its input begins right
  // after the header.
  range_.Start(input);
  if (flags & ppm::kFlagNewModel) {
    const uint32_t order = ppm::OrderOfField(flags & ppm::kOrderMask);
    // Order 1 is no model: it frees the heap.
    if (order == 1) {
      model_.Release();
      return false;
    }
    // A failed start is recorded as out of memory, so callers can tell it from a damaged header.
    if (!model_.Start(ppm::HeapSizeOfByte(memory), order)) {
      outOfMemory_ = true;
      return false;
    }
  }
  return model_.Ready();
}

int PpmDecoder::DecodeByte() {
  DecodingCoder coder(range_);
  return model_.CodeSymbol(coder);
}

}  // namespace vnk
