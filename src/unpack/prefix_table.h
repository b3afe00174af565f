// Canonical prefix codes of the LZ stream: building the decode table from a
// block's code lengths, and decoding one symbol.
//
// The codes are canonical (shorter codes first, equal lengths in symbol
// order) and at most 15 bits long. Sets of lengths that are incomplete or
// over-full are not rejected: every 16-bit window of input still decodes to
// some symbol by one fixed rule, so that a damaged table never stops the
// decoder and always yields the same output.
//
// The rule compares the next 16 bits (lowest bit cleared) with limit[n], the
// left-aligned end of the codes of length n or less, to find the length, then
// indexes the symbols sorted by length. Comparing limits costs up to fourteen
// tests; most symbols are short, so a table indexed by the next kQuickBits
// (12) bits gives the symbol and its length at once whenever the length is
// kQuickBits or less: all literals of text, nearly all of executables. Because limit[n] is a multiple of 2^(16-n), the first
// kQuickBits bits alone decide every such case, so the quick table returns
// exactly what the comparisons would.
#pragma once
#include <cstdint>

#include "format/lz_format.h"

namespace vnk {

struct PrefixTable {
  static constexpr uint32_t kQuickBits = 12;
  // Entries of `quick`: symbol in the low 9 bits, code length above (0: the
  // code is longer than kQuickBits and the limits decide).
  static constexpr uint32_t kQuickSymbolMask = 0x1FF;
  static constexpr uint32_t kQuickLengthShift = 9;

  uint32_t symbolCount = 0;
  uint32_t limit[16] = {};
  uint32_t base[16] = {};
  uint16_t symbols[lz::kMainSymbols] = {};
  uint16_t quick[1u << kQuickBits] = {};
};

// Builds `table` for `count` symbols from their code lengths (only the low 4
// bits of each length count; 0: the symbol has no code).
void BuildPrefixTable(PrefixTable& table, const uint8_t* lengths, uint32_t count);

// The code length and symbol that the 16 bits `peek` start with.
struct DecodedSymbol {
  uint32_t symbol;
  uint32_t length;
};

inline DecodedSymbol LookUpSymbol(const PrefixTable& table, uint32_t peek) {
  const uint32_t quick = table.quick[peek >> (16 - PrefixTable::kQuickBits)];
  if (quick >> PrefixTable::kQuickLengthShift) {
    return {quick & PrefixTable::kQuickSymbolMask, quick >> PrefixTable::kQuickLengthShift};
  }
  const uint32_t v = peek & 0xFFFE;
  uint32_t length = PrefixTable::kQuickBits + 1;
  while (length < lz::kMaxCodeLength && v >= table.limit[length]) length++;
  uint32_t index = table.base[length] + ((v - table.limit[length - 1]) >> (16 - length));
  if (index >= table.symbolCount) index = 0;
  return {table.symbols[index], length};
}

}  // namespace vnk
