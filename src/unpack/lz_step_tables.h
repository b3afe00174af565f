// Lookup tables that decode a main, distance or repeat-length symbol together
// with its slot: one entry per 12-bit prefix gives the symbol, how many bits
// the code and its extra bits take together, how many of those are extra
// bits, and the base they are added to.
//
// The LZ steps are bound by a chain of dependent operations: look up a code,
// drop its bits, look up the next. Looking up the slot of a symbol in a
// second table, and reading its extra bits as a separate step, put two more
// links into that chain for every match; with the slot in the entry, the
// extra bits are taken from the same bit buffer in one go.
//
// An entry of 0 means the prefix starts a code longer than the quick bits: the
// caller decodes the symbol with LookUpSymbol and takes the entry that
// MainStep / DistanceStep / RepLengthStep give for it, so both ways give the
// same fields.
#pragma once
#include <cstdint>

#include "format/lz_format.h"
#include "unpack/prefix_table.h"

namespace vnk {

// Main symbols. Literals: the byte, no extra bits. Long matches: the length
// slot (base includes the minimum length). Short matches: the distance slot
// (base includes the 1 every distance adds). Other symbols: no extra bits.
struct MainStep {
  static constexpr uint32_t kTotalMask = 0x1F;  // code length + extra bits
  static constexpr uint32_t kSymbolShift = 5;   // 9 bits
  static constexpr uint32_t kSymbolMask = 0x1FF;
  static constexpr uint32_t kExtraShift = 14;   // 3 bits
  static constexpr uint32_t kBaseShift = 17;    // 8 bits
  // Literals have no extra bits and no base: their entries, and only
  // theirs, are below this, so one comparison of the entry tells them.
  static constexpr uint32_t kFirstNonLiteral = 256u << kSymbolShift;
};

// Distance symbols. The direct bits are all extra bits of slots below
// kFirstLowDistSlot, and all but the low four of the others, whose low bits
// come from the low-distance code (`low` flag). The base field is the base
// plus 1 for direct slots, and the base divided by 16 for low slots (their
// bases are multiples of 16), so that every base fits.
struct DistanceStep {
  static constexpr uint32_t kTotalMask = 0x1F;  // code length + direct bits
  static constexpr uint32_t kDirectShift = 5;   // 5 bits
  static constexpr uint32_t kLowFlag = 1u << 10;
  static constexpr uint32_t kBaseShift = 11;    // 21 bits
};

// The entry for one decoded symbol and its code length.
uint32_t MainStepFor(DecodedSymbol decoded);
uint32_t DistanceStepFor(DecodedSymbol decoded);
uint32_t RepLengthStepFor(DecodedSymbol decoded);

// Fills `steps` (1 << PrefixTable::kQuickBits entries) from a built table.
void BuildMainSteps(const PrefixTable& table, uint32_t* steps);
void BuildDistanceSteps(const PrefixTable& table, uint32_t* steps);
void BuildRepLengthSteps(const PrefixTable& table, uint32_t* steps);

// The `extra` low bits of the first `total` bits of `bits` (total >= 1).
inline uint32_t ExtraBits(uint64_t bits, uint32_t total, uint32_t extra) {
  return static_cast<uint32_t>(bits >> (64 - total)) & ((1u << extra) - 1);
}

}  // namespace vnk
