/*
 * Drives the decoder's PPM model as an encoder: EncodeByte gives the model a coder that answers
 * every choice with the known byte, so the model's walk emits the range-coder intervals that lead
 * a decoder to it. StartBlock writes the block header and restarts the model when an order is
 * given.
 */
#include "pack/ppm_encoder.h"

#include <new>

#include "unpack/ppm_decoder.h"
#include "unpack/ppm_symbol_coding.h"

namespace vnk::pack {

namespace {

// The first byte of a PPM block header has its top bit set.
constexpr uint8_t kPpmBlockMark = 0x80;

// The model's coder on the encoding side: every choice is the known symbol.
class EncodingCoder {
 public:
  EncodingCoder(RangeEncoder& range, uint8_t symbol) : range_(range), symbol_(symbol) {}
  bool BinaryTakes(uint32_t, uint8_t symbol) {
    range_.Scale14();
    return symbol == symbol_;
  }
  bool Scale(uint32_t total) { return range_.Scale(total); }
  bool Takes(uint8_t symbol, uint32_t) const { return symbol == symbol_; }
  void Code(uint32_t low, uint32_t high) { range_.Encode(low, high); }
  void Normalise() { range_.Normalise(); }

 private:
  RangeEncoder& range_;
  uint8_t symbol_;
};

// Orders up to 16 take fields 0 to 15; above that each field covers three orders, so 19, 20 and 21
// all give field 16 and 22 gives 17.
uint32_t OrderField(uint32_t order) { return order <= 16 ? order - 1 : (order - 16) / 3 + 15; }

}  // namespace

uint32_t RepresentableOrder(uint32_t order) {
  if (order < 2) return 2;
  if (order > PpmModel::kMaxOrder) return PpmModel::kMaxOrder;
  return ppm::OrderOfField(OrderField(order));
}

void PpmEncoder::StartBlock(uint32_t order, uint32_t memoryMiB, int escape) {
  uint8_t flags = kPpmBlockMark;
  if (escape >= 0) flags |= ppm::kFlagNewEscape;
  if (order) flags |= ppm::kFlagNewModel | static_cast<uint8_t>(OrderField(RepresentableOrder(order)));
  out_.push_back(flags);
  // The byte stores memoryMiB less 1, so 1 to 256 MiB fit.
  if (order) out_.push_back(static_cast<uint8_t>(memoryMiB - 1));
  if (escape >= 0) out_.push_back(static_cast<uint8_t>(escape));
  if (order && !model_.Start(ppm::HeapSizeOfByte(memoryMiB - 1), RepresentableOrder(order))) throw std::bad_alloc();
}

bool PpmEncoder::EncodeByte(uint8_t byte) {
  EncodingCoder coder(range_, byte);
  // The byte is coded only when the symbol the model settles on is the requested one.
  return model_.CodeSymbol(coder) == byte;
}

}  // namespace vnk::pack
