// Codes a block of tokens: chooses the code lengths from the block's own
// statistics, writes the block header (relative to the previous block's
// lengths when that is cheaper), the symbols, and the block end.
#pragma once
#include <cstddef>
#include <cstdint>

#include "pack/lz_bit_writer.h"
#include "pack/lz_tokens.h"

namespace vnk::pack {

// The four codes of a block header, in the order of its 404 lengths.
enum class LzTable : uint8_t { Main, Dist, LowDist, RepLen };

// Receives a block's symbols and extra bits in stream order.
class LzSymbolSink {
 public:
  virtual ~LzSymbolSink() = default;
  virtual void Symbol(LzTable table, uint32_t symbol) = 0;
  virtual void Bits(uint32_t value, uint32_t count) = 0;
};

// Turns tokens into symbols the way the decoder will read them back, and
// updates `state` as the decoder does. Decides the two codings the parser
// leaves open: a repeat of the last match (symbol 258) and the low-distance
// repeat symbol 16, which is used where the next sixteen far matches all end
// in the same low 4 bits.
void CodeTokens(const LzToken* tokens, size_t count, LzCoderState& state, LzSymbolSink& sink);

// Where a block stands in its item.
enum class BlockEnd { NextBlock, ItemEnd };

// The code lengths of the previous block, for headers that code relative to
// them (the decoder's priorLengths). All 0 at the start of a non-solid item.
struct LzHeaderState {
  uint8_t priorLengths[lz::kTableLengths] = {};
};

// Writes a header for `lengths` (404 entries), relative to the previous
// lengths when that is shorter, and makes them the previous lengths.
void WriteBlockHeader(LzBitWriter& out, const uint8_t* lengths, LzHeaderState& header);

// Writes one whole block: header, tokens, block end.
void WriteBlock(LzBitWriter& out, const LzToken* tokens, size_t count, BlockEnd end, LzCoderState& state,
                LzHeaderState& header);

// The block's symbol frequencies, in the layout of the 404 lengths.
struct LzFrequencies {
  uint32_t count[lz::kTableLengths] = {};
};
LzFrequencies CountSymbols(const LzToken* tokens, size_t count, LzCoderState state);
// Code lengths for these frequencies, limited to 15 bits.
void LengthsFromFrequencies(const LzFrequencies& frequencies, uint8_t* lengths);

}  // namespace vnk::pack
