// Canonical prefix codes for the encoder: code lengths limited to 15 bits from
// symbol frequencies, and the codes the decoder assigns to those lengths
// (shorter codes first, equal lengths in symbol order).
#pragma once
#include <cstdint>
#include <vector>

namespace vnk::pack {

// Lengths for `count` symbols: 0 for a symbol of frequency 0, at most
// `maxLength` for the others. A single used symbol gets length 1.
std::vector<uint8_t> BuildCodeLengths(const uint32_t* frequencies, uint32_t count, uint32_t maxLength);

// The canonical codes of `lengths`, right-aligned in the low bits.
std::vector<uint32_t> CanonicalCodes(const uint8_t* lengths, uint32_t count);

}  // namespace vnk::pack
